/*
 * Checks that ShiftReport's difference is counted cash less expected cash, and zero when nothing
 * was counted.
 */
#include "domain/reports/shift_report.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(ShiftReportTest, DifferenceIsCountedLessExpected) {
    const struct {
        std::optional<Money> counted;
        std::int64_t difference;
    } cases[] = {
        {std::nullopt, 0},
        {Money::fromMinor(1'000'000), 0},
        {Money::fromMinor(995'000), -5'000},  // shortage
        {Money::fromMinor(1'000'150), 150},   // surplus
        {Money::zero, -1'000'000},
    };
    for (const auto& c : cases) {
        // The inputs agree: 500000 opening + 600000 sales − 100000 collections equals the 1000000
        // expected, so the difference depends on counted cash alone.
        const ShiftReport r({.openingCash = Money::fromMinor(500'000),
                             .cashSales = Money::fromMinor(600'000),
                             .collections = Money::fromMinor(100'000),
                             .expectedCash = Money::fromMinor(1'000'000),
                             .countedCash = c.counted});
        EXPECT_EQ(r.differenceMoney(), Money::fromMinor(c.difference))
            << (c.counted ? c.counted->format() : std::string("not counted"));
    }
}

}  // namespace
}  // namespace kavro
