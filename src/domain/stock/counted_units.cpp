/*
 * Decides whether a unit of goods is counted in whole pieces, and refuses fractional quantities of
 * such units. countedInWholes folds the unit text (trimmed, lower-cased, one closing point
 * dropped) and looks it up in the fixed list. takesQuantity first rounds the quantity to
 * thousandths, so binary noise does not make a whole number look fractional. requireWholeIfCounted
 * throws the message that fractionRefusal builds.
 */
#include "domain/stock/counted_units.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "domain/stock/quantity_rounding.h"

namespace kavro {

namespace {

// Units a shop counts in whole pieces, in lower case and without a closing point.
constexpr std::string_view kCountedUnits[] = {
    "шт",  "штук", "штука", "уп",      "упак", "упаковка", "пач", "пачка",   "компл", "комплект",
    "пар", "пара", "бут",   "бутылка", "рул",  "рулон",    "кор", "коробка", "банка", "набор",
};

}  // namespace

bool countedInWholes(std::string_view unit) {
    std::string folded;
    const std::string trimmed = trim(unit);
    // Lower-casing goes through ICU because the units are Cyrillic UTF-8, which a byte-wise
    // lower-casing would leave unchanged; "Упак." becomes "упак.", then "упак".
    icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(folded);
    // Only one closing point is removed, so "шт.." keeps a point, is not found in the list and
    // counts as measured.
    if (!folded.empty() && folded.back() == '.') folded.pop_back();
    // A blank unit, or one of only spaces, folds to empty and counts as pieces.
    return folded.empty() ||
           std::find(std::begin(kCountedUnits), std::end(kCountedUnits), folded) != std::end(kCountedUnits);
}

bool takesQuantity(std::string_view unit, double quantity) {
    const double kept = roundedQuantity(quantity);
    // Only a fractional quantity needs the unit looked up: 2.0000001 rounds to 2 and passes for
    // "шт", while 2.5 fails for "шт" but passes for "кг".
    return kept == std::floor(kept) || !countedInWholes(unit);
}

std::string fractionRefusal(std::string_view unit) {
    return "Количество в " + std::string(unit) + " — только целое число";
}

void requireWholeIfCounted(std::string_view unit, double quantity) {
    if (!takesQuantity(unit, quantity)) throw FormatException(fractionRefusal(unit));
}

}  // namespace kavro
