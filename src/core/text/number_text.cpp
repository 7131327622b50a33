/*
 * Formats and parses numbers with std::to_chars and std::from_chars, so text does not depend on
 * the locale. The formatters write NaN and infinities the way shortestDecimal does, and the
 * parsers require the entire text to be the number.
 */
#include "core/text/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "core/text/trim.h"

namespace kavro {

std::string shortestDecimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const double mag = std::fabs(value);
    // Plain digits are used for zero and for magnitudes from 1e-6 up to 1e21, scientific form
    // otherwise; with no precision, to_chars gives the shortest text that reads back.
    const bool fixed = mag == 0.0 || (mag >= 1e-6 && mag < 1e21);
    auto res =
        std::to_chars(buf, buf + sizeof buf, value, fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    // A whole value such as 5 comes back as "5", so ".0" is added.
    if (fixed && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string quantityText(double value) {
    char buf[64];
    const double whole = std::round(value);
    // The 9.2e18 bound keeps the cast within long long.
    if (value == whole && std::fabs(whole) < 9.2e18) {
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole));
        return std::string(buf, res.ptr);
    }
    if (!std::isfinite(value)) return shortestDecimal(value);
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    return std::string(buf, res.ptr);
}

std::string wholeOrFixed(double value, int decimals) {
    if (!std::isfinite(value)) return shortestDecimal(value);
    if (value == std::round(value) && std::fabs(value) < 9.2e18) return quantityText(value);
    char buf[400];
    // to_chars settles an exact half (0.125 to two places) to the even digit; written figures
    // round it away from zero, so such a value is nudged off the half first.
    auto exact = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals + 25);
    const std::string_view digits(buf, static_cast<std::size_t>(exact.ptr - buf));
    const std::size_t cut = digits.find('.') + 1 + static_cast<std::size_t>(decimals);
    // For example, 0.125 to two decimals shows a 5 after the cut with only zeros behind it, so it
    // is nudged up and prints 0.13 instead of 0.12.
    if (cut < digits.size() && digits[cut] == '5' && digits.find_first_not_of('0', cut + 1) == std::string_view::npos) {
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

bool parseInt64(const std::string& text, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    // One plus sign is skipped, but a minus after it ("+-5") is refused; from_chars takes a
    // leading minus by itself.
    if (first == last || (first != text.data() && *first == '-')) return false;
    auto res = std::from_chars(first, last, out);
    // The whole text must be used up, so "12a" fails.
    return res.ec == std::errc() && res.ptr == last;
}

bool parseDouble(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last || (first != text.data() && *first == '-')) return false;
    double v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // Out-of-range values fail here, and so do "inf" and "nan", which from_chars accepts.
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseTypedNumber(std::string_view text, double& out) {
    // For example, " 1 234,5 " is trimmed, loses its inner space and is parsed as "1234.5".
    return parseDouble(replaceAll(withoutSpaces(trim(text)), ",", "."), out);
}

}  // namespace kavro
