/*
 * Checks StockDiscrepancy and its text form. It compares a product's stock with the quantity
 * summed from its movement journal and with the quantity in its batches.
 */
#include "domain/reports/stock_discrepancy.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(StockDiscrepancyTest, DifferenceAboveTheTolerance) {
    const struct {
        double stock, journal, batches;
        bool journalDiffers, batchesDiffer;
    } cases[] = {
        {10, 10, 10, false, false},
        {10, 10 + 5e-7, 10 - 5e-7, false, false},
        {10, 10 - 5e-7, 10 + 5e-7, false, false},
        {10, 10 + 1e-5, 10, true, false},
        {10, 9.99, 10, true, false},
        {0.1 + 0.2, 0.3, 0.3, false, false},  // float sums of the journal and of the batches
        {-2, 0, 0, true, false},
        {-2, -2, 0, false, false},  // below zero the batches hold nothing
        {-2, -2, 2, false, true},
        {7, 7, 10, false, true},  // batches above the shelf
        {7, 7, 5, false, true},
    };
    // Differences of 5e-7 are ignored and 1e-5 is not, so the tolerance lies between them. The
    // float sum 0.1 + 0.2 against 0.3 stays within it.
    for (const auto& c : cases) {
        // For batches a negative stock counts as zero, so stock −2 expects batches of 0, and
        // batches of 2 differ.
        const StockDiscrepancy d({.stock = c.stock, .journal = c.journal, .batches = c.batches});
        SCOPED_TRACE(testing::Message() << c.stock << " / " << c.journal << " / " << c.batches);
        EXPECT_EQ(d.journalDiffers(), c.journalDiffers);
        EXPECT_EQ(d.batchesDiffer(), c.batchesDiffer);
        EXPECT_EQ(d.hasDifference(), c.journalDiffers || c.batchesDiffer);
    }
}

TEST(StockDiscrepancyTest, TextFormWritesQuantitiesWithAPoint) {
    // The journal quantity is written in both cases, but the batches only when they differ. Whole
    // numbers keep ".0", and the unit is not part of the text.
    EXPECT_EQ(StockDiscrepancy({.id = 1, .name = "Сахар", .unit = "кг", .stock = 10, .journal = 9.5, .batches = 10})
                  .toString(),
              "Сахар: остаток 10.0, по движениям 9.5");
    EXPECT_EQ(
        StockDiscrepancy({.id = 1, .name = "Сахар", .unit = "кг", .stock = 7, .journal = 7, .batches = 10}).toString(),
        "Сахар: остаток 7.0, по движениям 7.0, в партиях 10.0");
}

}  // namespace
}  // namespace kavro
