/*
 * Rounds a finite double to int64 by working on its magnitude: the fraction decides whether to
 * step away from zero, the result is checked against 2^63, and the sign goes back last.
 */
#include "core/money/rounding.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/text/number_text.h"

namespace kavro {

std::int64_t roundToInt(Rounding mode, double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("Нельзя округлить " + shortestDecimal(value));
    const bool negative = std::signbit(value);
    const double m = std::fabs(value);
    const double whole = std::floor(m);
    const double f = m - whole;
    bool away = false;
    switch (mode) {
        case Rounding::halfUp:
            // Slightly below one half so that products like 0.285 * 100 (28.499999...) still round up.
            away = f >= 0.499999999;
            break;
        case Rounding::halfEven:
            if (std::fabs(f - 0.5) < 1e-9)
                away = std::fmod(whole, 2.0) != 0.0;
            else
                away = f > 0.5;
            break;
        case Rounding::down:
            away = false;
            break;
        case Rounding::up:
            away = f > 0.0;
            break;
    }
    const double k = away ? whole + 1.0 : whole;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (k >= limit) {
        // Only -2^63 fits at this magnitude, because the int64 range reaches one further below
        // zero than above it.
        if (negative && k == limit) return std::numeric_limits<std::int64_t>::min();
        throw std::invalid_argument("Нельзя округлить " + shortestDecimal(value));
    }
    const auto magnitude = static_cast<std::int64_t>(k);
    return negative ? -magnitude : magnitude;
}

}  // namespace kavro
