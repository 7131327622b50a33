#pragma once

#include <cstdint>

namespace kavro {

// The ways a real number becomes a whole one; the order of the values is fixed.
enum class Rounding { halfUp = 0, halfEven = 1, down = 2, up = 3 };

// Rounds the magnitude by the mode and puts the sign back. NaN, infinities and finite values
// outside the signed 64-bit range raise std::invalid_argument ("Нельзя округлить " + value).
std::int64_t roundToInt(Rounding mode, double value);

}  // namespace kavro
