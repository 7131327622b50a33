#pragma once

#include <string>

namespace kavro {

// Numbers in the Russian form the user reads everywhere, the screens' refusals included: a comma
// before the fraction, a no-break space (U+00A0) between groups of three digits, "-" for minus.
// Locale-independent; the screens' formatters write through these.

// A whole number: "20 013".
std::string russianWhole(long long value);
// A real number rounded to `maxDecimals` fraction digits, its trailing zeros dropped down to
// `minDecimals`; a value that rounds to zero has no sign. NaN and infinities as shortestDecimal.
std::string russianDecimal(double value, int minDecimals, int maxDecimals);
// A quantity: a whole number grouped ("1 250"), anything else with two decimals, or three where
// it has them ("2,50", "0,125").
std::string russianQuantity(double value);

}  // namespace kavro
