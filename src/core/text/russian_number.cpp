#include "core/text/russian_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/number_text.h"

namespace kavro {

namespace {

constexpr const char* noBreakSpace = "\u00a0";

// "1234567" as "1 234 567".
std::string grouped(const std::string& digits) {
    std::string result;
    result.reserve(digits.size() + digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) result += noBreakSpace;
        result += digits[i];
    }
    return result;
}

}  // namespace

std::string russianWhole(long long value) {
    // The magnitude as unsigned, so the smallest value has one too.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    const std::string text = grouped(std::string(buf, end));
    return value < 0 ? "-" + text : text;
}

std::string russianDecimal(double value, int minDecimals, int maxDecimals) {
    if (!std::isfinite(value)) return shortestDecimal(value);
    char buf[400];
    double magnitude = std::fabs(value);
    // to_chars settles an exact half (2.25 to one place) to the even digit; written figures round
    // it away from zero, so such a value is nudged off the half first.
    const auto exact = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, maxDecimals + 25).ptr;
    const std::string digits(buf, exact);
    const std::size_t cut = digits.find('.') + 1 + static_cast<std::size_t>(maxDecimals);
    if (cut < digits.size() && digits[cut] == '5' && digits.find_first_not_of('0', cut + 1) == std::string::npos) {
        magnitude = std::nextafter(magnitude, HUGE_VAL);
    }
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, maxDecimals).ptr;
    const std::string text(buf, end);
    const std::size_t point = text.find('.');
    const std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    while (fraction.size() > static_cast<std::size_t>(std::max(minDecimals, 0)) && fraction.back() == '0') {
        fraction.pop_back();
    }
    const auto zeros = [](const std::string& digits) {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    };
    std::string result = grouped(whole);
    if (!fraction.empty()) result += "," + fraction;
    // A value that rounds to zero has no sign: "-0,0" reads as a fault.
    return value < 0 && !(zeros(whole) && zeros(fraction)) ? "-" + result : result;
}

std::string russianQuantity(double value) {
    // A quantity shows at most thousandths; one that rounds to a whole number shows none.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    if (std::isfinite(rounded) && rounded == std::round(rounded) && std::fabs(rounded) < 9.0e18) {
        return russianWhole(static_cast<long long>(rounded));
    }
    return russianDecimal(value, 2, 3);
}

}  // namespace kavro
