/*
 * Writes money and quantities for printed documents on top of Money::format and wholeOrFixed.
 */
#include "data/services/printing/document_text.h"

#include "core/text/number_text.h"

namespace kavro {

std::string printedMoney(Money amount) { return amount.format(false) + "\u00A0руб."; }

std::string printedQuantity(double value) {
    std::string text = wholeOrFixed(value, 2);
    // Only the first point becomes a comma, e.g. 0.5 → "0.50" → "0,50".
    if (const auto point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text;
}

}  // namespace kavro
