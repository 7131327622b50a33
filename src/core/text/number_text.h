#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Shortest decimal text of a double that reads back to the same value, always with a
// point and at least one fraction digit: 5 -> "5.0", 0.1 -> "0.1", 1e21 -> "1e+21".
// NaN and infinities are written "NaN", "Infinity" and "-Infinity". Locale-independent.
std::string shortestDecimal(double value);

// Quantity text of refusal messages and printed forms: a whole number without a fraction
// ("3", "-2"), anything else rounded to exactly three decimals ("1.500", "-0.333").
std::string quantityText(double value);

// A whole number without a fraction ("2"), anything else with exactly that many decimals and a
// point ("0.50" for 2); NaN and infinities as shortestDecimal writes them.
std::string wholeOrFixed(double value, int decimals);

// Parses a whole decimal number (optional sign) of the entire text; false when it is not one.
bool parseInt64(const std::string& text, long long& out);

// Parses a decimal floating-point number of the entire text (sign, fraction, exponent);
// false on anything else, including NaN, infinities and values out of range.
bool parseDouble(const std::string& text, double& out);

// Parses a number as a person types it: white space around it and every space inside it (the
// blank, the no-break and narrow spaces other programs group digits with) dropped, a comma read as
// the point; then as parseDouble.
bool parseTypedNumber(std::string_view text, double& out);

}  // namespace kavro
