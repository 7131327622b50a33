#include "domain/reports/stock_discrepancy.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(StockDiscrepancyTest, DifferenceAboveTheJournalTolerance) {
    const struct {
        double stock, journal;
        bool differs;
    } cases[] = {
        {10, 10, false},       {10, 10 + 5e-7, false}, {10, 10 - 5e-7, false},
        {10, 10 + 1e-5, true}, {10, 9.99, true},       {0.1 + 0.2, 0.3, false},  // float sums of the journal
        {-2, 0, true},
    };
    for (const auto& c : cases) {
        const StockDiscrepancy d({.stock = c.stock, .journal = c.journal});
        EXPECT_EQ(d.hasDifference(), c.differs) << c.stock << " vs " << c.journal;
    }
}

TEST(StockDiscrepancyTest, TextFormWritesQuantitiesWithAPoint) {
    EXPECT_EQ(StockDiscrepancy({.id = 1, .name = "Сахар", .unit = "кг", .stock = 10, .journal = 9.5}).toString(),
              "Сахар: остаток 10.0, по движениям 9.5");
}

}  // namespace
}  // namespace kavro
