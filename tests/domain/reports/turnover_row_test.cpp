/*
 * Checks TurnoverRow, which holds a product's opening, incoming and outgoing quantities and
 * derives closing stock and values at average cost.
 */
#include "domain/reports/turnover_row.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(TurnoverRowTest, EmptyOnlyWithoutStockAndMovement) {
    const struct {
        double opening, incoming, outgoing;
        bool empty;
    } cases[] = {
        {0, 0, 0, true},      {0, 5, 5, false},  // came and went
        {3, 0, 0, false},                        // held but not moved
        {0, 0, 2, false},                        // closing -2 after an oversell
        {1e-12, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A row is empty only when all three quantities are exactly zero; even 1e-12, or an
        // oversell to −2, keeps it.
        const TurnoverRow row({.opening = c.opening, .incoming = c.incoming, .outgoing = c.outgoing});
        EXPECT_EQ(row.isEmpty(), c.empty) << c.opening << " + " << c.incoming << " - " << c.outgoing;
    }
}

TEST(TurnoverRowTest, ValuesAreAverageCostTimesQuantityHalfUp) {
    const TurnoverRow row(
        {.id = 3, .opening = 2.5, .incoming = 10, .outgoing = 4.25, .avgCostMoney = Money::fromMinor(333)});
    // Closing is 2.5 + 10 − 4.25 = 8.25. Values round half up: 2.5 × 333 = 832.5 gives 833, and
    // 8.25 × 333 = 2747.25 gives 2747.
    EXPECT_DOUBLE_EQ(row.closing(), 8.25);
    EXPECT_EQ(row.openingValueMoney(), Money::fromMinor(833));   // 832.5
    EXPECT_EQ(row.closingValueMoney(), Money::fromMinor(2747));  // 2747.25
}

}  // namespace
}  // namespace kavro
