/*
 * Checks Sale::fromMap and SaleLine::fromMap against receipt rows and receipt-line rows. Profit is
 * derived from the total and cost columns rather than read. NULL columns take fixed defaults or
 * the AppClock time. Rows from older files, with rouble columns and without later columns, still
 * read.
 */
#include "domain/models/sale.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/models/sale_line.h"

namespace kavro {
namespace {

TEST(SaleTest, ReadsAReceiptWithProfit) {
    const Sale s = Sale::fromMap(SqlRow{{"id", 17},
                                        {"total_minor", 25050},
                                        {"cost_total_minor", 18000},
                                        {"payment_method", "mixed"},
                                        {"change_due_minor", 450},
                                        {"created_at", "2026-03-01 21:00:00"},
                                        {"returned_at", "2026-03-02 08:15:00"}});
    EXPECT_EQ(s.id(), 17);
    EXPECT_EQ(s.totalMoney(), Money::fromMinor(25050));
    EXPECT_EQ(s.paymentMethod(), "mixed");
    EXPECT_EQ(s.changeDueMoney(), Money::fromMinor(450));
    EXPECT_DOUBLE_EQ(s.changeDue(), 4.5);
    // Profit is total_minor less cost_total_minor: 25050 − 18000 = 7050 kopecks, or 70.5 roubles.
    EXPECT_EQ(s.profitMoney(), Money::fromMinor(7050));
    EXPECT_DOUBLE_EQ(s.profit(), 70.5);
    EXPECT_EQ(s.createdAt(), *Period::parseSql(std::string("2026-03-01T21:00:00Z")));
    // returnedAt() is optional, so it is compared with the optional parse result without
    // dereferencing.
    EXPECT_EQ(s.returnedAt(), Period::parseSql(std::string("2026-03-02T08:15:00Z")));
}

TEST(SaleTest, NullsReadAsCashNowAndNotReturned) {
    const Instant fixed = 1'772'000'000;
    AppClock::FixedNow clock(fixed);
    // The NULL payment method reads as "cash", the NULL creation time as the clock time and the
    // NULL return time as no return.
    const Sale s = Sale::fromMap(
        SqlRow{{"id", 3}, {"payment_method", nullptr}, {"created_at", nullptr}, {"returned_at", nullptr}});
    EXPECT_EQ(s.paymentMethod(), "cash");
    EXPECT_EQ(s.createdAt(), fixed);
    EXPECT_EQ(s.returnedAt(), std::nullopt);
    EXPECT_EQ(s.totalMoney(), Money::zero);
}

TEST(SaleTest, ReceiptOfAnOlderFileReadsRoubleColumns) {
    // Without _minor columns the rouble ones are used. 100.5 − 60.0 gives a profit of 4050
    // kopecks, and 0.25 roubles of change gives 25.
    const Sale s = Sale::fromMap(SqlRow{{"id", 1}, {"total", 100.5}, {"cost_total", 60.0}, {"change_due", 0.25}});
    EXPECT_EQ(s.totalMoney(), Money::fromMinor(10050));
    EXPECT_EQ(s.profitMoney(), Money::fromMinor(4050));
    EXPECT_EQ(s.changeDueMoney(), Money::fromMinor(25));
}

TEST(SaleLineTest, ReadsALineAndItsDeletedProduct) {
    // A NULL product_id gives no product id while the stored name still reads, so the line keeps
    // its text without its product.
    const SaleLine line = SaleLine::fromMap(SqlRow{{"id", 9},
                                                   {"product_id", nullptr},
                                                   {"name", "Сыр"},
                                                   {"qty", 1.25},
                                                   {"returned_qty", 0.5},
                                                   {"price_minor", 64000},
                                                   {"cost_minor", 51000},
                                                   {"discount_minor", 800}});
    EXPECT_EQ(line.productId(), std::nullopt);
    EXPECT_EQ(line.name(), "Сыр");
    EXPECT_DOUBLE_EQ(line.quantity(), 1.25);
    EXPECT_DOUBLE_EQ(line.returnedQuantity(), 0.5);
    EXPECT_EQ(line.priceMoney(), Money::fromMinor(64000));
    EXPECT_EQ(line.costMoney(), Money::fromMinor(51000));
    EXPECT_EQ(line.discountMoney(), Money::fromMinor(800));

    // Before partial returns and discounts existed the columns are absent.
    const SaleLine old = SaleLine::fromMap(SqlRow{{"id", 1}, {"product_id", 4}, {"qty", 2.0}, {"price", 10.0}});
    // The missing returned_qty and discount_minor read as 0 and zero money, and a price of 10.0
    // roubles gives 1000 kopecks.
    EXPECT_EQ(old.productId(), 4);
    EXPECT_DOUBLE_EQ(old.returnedQuantity(), 0.0);
    EXPECT_EQ(old.priceMoney(), Money::fromMinor(1000));
    EXPECT_EQ(old.discountMoney(), Money::zero);
}

}  // namespace
}  // namespace kavro
