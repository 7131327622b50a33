/*
 * Checks the figures ReportSummary derives from sales and returns totals. Revenue, cost and profit
 * are net of returns, while the average receipt divides sales revenue alone by the receipt count.
 */
#include "domain/reports/report_summary.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

Money k(std::int64_t kopecks) { return Money::fromMinor(kopecks); }

TEST(ReportSummaryTest, AverageReceiptRoundsHalvesAwayFromZero) {
    // With no receipts the average is 0 rather than a division by zero. 101 / 2 = 50.5 rounds to
    // 51, and −101 / 2 rounds to −51.
    const struct {
        std::int64_t revenue;
        std::int64_t receipts;
        std::int64_t average;
    } cases[] = {
        {0, 0, 0},
        {5000, 0, 0},
        {100, 3, 33},
        {101, 2, 51},
        {200, 3, 67},  // 66.67
        {-101, 2, -51},
        {1, 3, 0},
        {9'000'000'000'000'000'001, 2, 4'500'000'000'000'000'001},  // beyond exact doubles
    };
    // The last case needs exact integer rounding, since a double cannot hold
    // 9'000'000'000'000'000'001.
    for (const auto& c : cases) {
        const ReportSummary s({.salesRevenue = k(c.revenue), .receiptCount = c.receipts});
        EXPECT_EQ(s.avgCheckMoney(), k(c.average)) << c.revenue << " / " << c.receipts;
    }
}

TEST(ReportSummaryTest, AverageReceiptIgnoresReturns) {
    const ReportSummary s({.salesRevenue = k(10000), .receiptCount = 4, .returnsRevenue = k(6000)});
    EXPECT_EQ(s.avgCheckMoney(), k(2500));
    EXPECT_DOUBLE_EQ(s.avgCheck(), 25.0);
}

TEST(ReportSummaryTest, RevenueCostAndProfitAreNetOfReturns) {
    const ReportSummary s({.salesRevenue = k(50000),
                           .salesCost = k(30000),
                           .receiptCount = 5,
                           .returnsRevenue = k(8000),
                           .returnsCost = k(5000)});
    EXPECT_EQ(s.revenueMoney(), k(42000));
    EXPECT_EQ(s.costMoney(), k(25000));
    EXPECT_EQ(s.profitMoney(), k(17000));
    EXPECT_DOUBLE_EQ(s.profit(), 170.0);
}

TEST(ReportSummaryTest, ReturnsAboveSalesGiveNegativeRevenue) {
    const ReportSummary s(
        {.salesRevenue = k(1000), .salesCost = k(600), .returnsRevenue = k(2500), .returnsCost = k(1500)});
    EXPECT_EQ(s.revenueMoney(), k(-1500));
    EXPECT_DOUBLE_EQ(s.revenue(), -15.0);
    // Net cost is 600 − 1500 = −900, so profit is −1500 − (−900) = −600 kopecks.
    EXPECT_EQ(s.profitMoney(), k(-600));
}

}  // namespace
}  // namespace kavro
