/*
 * Tests roundToInt, which turns a double into an int64 under one of four Rounding modes and throws
 * std::invalid_argument with a readable message when the value has no int64 counterpart. A table
 * of mode, input and expected result drives the first test. A list of refused inputs with their
 * exact messages drives the second, and the two ends of the int64 range the third.
 */
#include "core/money/rounding.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace kavro {
namespace {

struct Case {
    Rounding mode;
    double value;
    std::int64_t expected;
};

TEST(RoundToInt, RoundsTheMagnitudeByModeAndRestoresTheSign) {
    // The first two rows bracket the half-up tolerance: 5e-10 below a half still rounds up, but
    // 2e-9 below does not. Negative rows show that rounding works on the magnitude, so down goes
    // toward zero and up away from it; for example, -0.1 rounded up gives -1.
    const Case cases[] = {
        {Rounding::halfUp, 2.5 - 5e-10, 3},  // inside the half-up tolerance
        {Rounding::halfUp, 2.5 - 2e-9, 2},
        {Rounding::halfUp, -0.5, -1},
        {Rounding::halfUp, -2.5, -3},
        {Rounding::halfUp, -2.4, -2},
        {Rounding::halfUp, 0.285 * 100, 29},  // 28.499999999999996 in doubles
        {Rounding::halfUp, -0.0, 0},
        {Rounding::halfEven, 2.5, 2},
        {Rounding::halfEven, 3.5, 4},
        {Rounding::halfEven, 2.5 + 1e-10, 2},
        {Rounding::halfEven, 2.6, 3},
        {Rounding::halfEven, -3.5, -4},
        {Rounding::down, -3.9, -3},
        {Rounding::down, 3.9999, 3},
        {Rounding::up, 3 + 1e-7, 4},
        {Rounding::up, 3.0, 3},
        {Rounding::up, -0.1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.mode, c.value), c.expected)
            << "mode " << static_cast<int>(c.mode) << " value " << c.value;
    }
}

TEST(RoundToInt, RefusesWhatHasNoWholeValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {std::nan(""), "Нельзя округлить NaN"}, {inf, "Нельзя округлить Infinity"},
        {-inf, "Нельзя округлить -Infinity"},   {1e19, "Нельзя округлить 10000000000000000000.0"},
        {-1e300, "Нельзя округлить -1e+300"},
    };
    for (const auto& [value, message] : cases) {
        try {
            roundToInt(Rounding::halfUp, value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// -9223372036854775808.0 is exactly representable and equals INT64_MIN. 9223372036854774784 is
// 2^63 - 1024, the largest double below 2^63, so it is the highest input that still fits.
TEST(RoundToInt, ReachesBothEndsOfTheRange) {
    EXPECT_EQ(roundToInt(Rounding::down, -9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(roundToInt(Rounding::down, 9223372036854774784.0), 9223372036854774784LL);
}

}  // namespace
}  // namespace kavro
