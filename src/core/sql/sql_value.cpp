/*
 * Converts a cell to text or numbers by the kind of value it holds, through number_text's helpers,
 * which use to_chars and from_chars.
 */
#include "core/sql/sql_value.h"

#include <cmath>
#include <limits>

#include "core/text/number_text.h"

namespace kavro {

std::string SqlValue::text() const {
    if (isNull()) return {};
    if (isInteger()) return std::to_string(integer());
    if (isReal()) return shortestDecimal(real());
    return textRef();
}

std::optional<std::int64_t> SqlValue::toInt() const {
    if (isInteger()) return integer();
    if (isReal()) {
        const double d = real();
        // A real converts only when it is finite, whole and below 9.2e18 in magnitude, a bound
        // under 2^63 that keeps the cast in range: 3.0 gives 3, 3.5 gives nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    if (isText()) {
        long long v = 0;
        if (parseInt64(textRef(), v)) return v;
    }
    return std::nullopt;
}

std::optional<double> SqlValue::toDouble() const {
    if (isInteger()) return static_cast<double>(integer());
    if (isReal()) return real();
    if (isText()) {
        double d = 0;
        if (parseDouble(textRef(), d)) return d;
    }
    return std::nullopt;
}

}  // namespace kavro
