/*
 * Turns a label template into the named string settings it is saved under, writing millimetres
 * through wholeOrFixed with one decimal and each show flag as a digit.
 */
#include "data/services/printing/label_template.h"

#include "core/text/number_text.h"

namespace kavro {

namespace {

// Whole millimetres as integers, anything else with one decimal.
std::string clean(double mm) { return wholeOrFixed(mm, 1); }

// An on flag is written "1" and an off flag "0", one character either way.
std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::vector<std::pair<std::string, std::string>> LabelTemplate::toSettings() const {
    return {
        {"label_width_mm", clean(f_.widthMm)},         {"label_height_mm", clean(f_.heightMm)},
        {"label_columns", std::to_string(f_.columns)}, {"label_rows", std::to_string(f_.rows)},
        {"label_gap_x_mm", clean(f_.gapXMm)},          {"label_gap_y_mm", clean(f_.gapYMm)},
        {"label_margin_mm", clean(f_.marginMm)},       {"label_show_name", flag(f_.showName)},
        {"label_show_price", flag(f_.showPrice)},      {"label_show_sku", flag(f_.showSku)},
        {"label_show_code", flag(f_.showCode)},
    };
}

}  // namespace kavro
