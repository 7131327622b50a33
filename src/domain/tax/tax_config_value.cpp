/*
 * Reads a stored setting text in two ways, trimmed first; text that does not parse gives zero
 * instead of an error.
 */
#include "domain/tax/tax_config_value.h"

#include "core/text/number_text.h"
#include "core/text/trim.h"

namespace kavro {

double TaxConfigValue::asNumber() const {
    double out = 0;
    return parseDouble(trim(value_), out) ? out : 0.0;
}

Money TaxConfigValue::asMoney() const {
    long long out = 0;
    // "150000" gives 150000 kopecks; "12.5" is not a whole number and gives zero.
    return parseInt64(trim(value_), out) ? Money::fromMinor(out) : Money::zero;
}

}  // namespace kavro
