/*
 * Checks migration 12, which adds discount columns to sales and sale_items and splits a sale's
 * payment into cash_minor and cashless_minor. Older sales are backfilled from payment_method:
 * 'cash' puts the whole total in cash, 'card' and 'mixed' put it all in cashless, and a zero total
 * leaves both at 0. A rerun must leave a sale that already has a non-zero part as it is, and fill
 * one whose parts are both zero.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {
namespace {

class M012DiscountsAndSplitPaymentTest : public LateMigrationTest {
protected:
    // Four sales cover each payment method and an empty receipt. The single line on sale 2 is
    // there to check the new sale_items defaults.
    void SetUp() override {
        openAt(11);
        db().exec(
            "INSERT INTO sales (id, total_minor, payment_method, paid_minor) VALUES"
            " (1, 10000, 'cash', 10000), (2, 50000, 'card', 50000), (3, 30000, 'mixed', 30000),"
            " (4, 0, 'cash', 0);"
            "INSERT INTO sale_items (sale_id, name, price_minor, qty) VALUES (2, 'Сыр', 50000, 1);");
    }
};

TEST_F(M012DiscountsAndSplitPaymentTest, OlderReceiptsCountWhollyAsCashOrWhollyAsCashless) {
    migrateTo(12);

    struct Split {
        int saleId;
        std::int64_t cash;
        std::int64_t cashless;
    };
    for (const Split expected : {Split{1, 10000, 0}, Split{2, 0, 50000}, Split{3, 0, 30000}, Split{4, 0, 0}}) {
        SCOPED_TRACE(expected.saleId);
        const auto sale = rows("SELECT * FROM sales WHERE id = ?", {expected.saleId}).at(0);
        EXPECT_EQ(sale["cash_minor"].toInt(), expected.cash);
        EXPECT_EQ(sale["cashless_minor"].toInt(), expected.cashless);
        EXPECT_EQ(sale["discount_minor"].toInt(), 0);
    }
    const auto sales = columnsInOrder("sales");
    // The new columns must be appended at the end of each table, in this order.
    EXPECT_EQ(std::vector<std::string>(sales.end() - 3, sales.end()),
              (std::vector<std::string>{"discount_minor", "cash_minor", "cashless_minor"}));
    const auto items = columnsInOrder("sale_items");
    EXPECT_EQ(std::vector<std::string>(items.end() - 2, items.end()),
              (std::vector<std::string>{"discount_minor", "discount_reason"}));
    const auto line = rows("SELECT discount_minor, discount_reason FROM sale_items").at(0);
    EXPECT_EQ(line["discount_minor"].toInt(), 0);
    // discount_reason defaults to an empty string, not NULL.
    EXPECT_EQ(line["discount_reason"], SqlValue(""));
}

TEST_F(M012DiscountsAndSplitPaymentTest, AReceiptThatAlreadyHasACashOrCashlessPartIsLeftAlone) {
    migrateTo(12);
    // Sale 1 keeps cash 0 despite its 'cash' method, which a backfill from the method would
    // overwrite. Sale 5 is added with no split, so both of its parts are 0 and the rerun fills
    // them.
    db().exec(
        "UPDATE sales SET cash_minor = 10000, cashless_minor = 20000 WHERE id = 3;"
        "UPDATE sales SET cash_minor = 0, cashless_minor = 10000 WHERE id = 1;"
        "INSERT INTO sales (id, total_minor, payment_method) VALUES (5, 7000, 'card');");

    runAgain(12);

    // count() reads the single value each query returns, here a column rather than a COUNT.
    EXPECT_EQ(count("SELECT cash_minor FROM sales WHERE id = 3"), 10000);
    EXPECT_EQ(count("SELECT cashless_minor FROM sales WHERE id = 3"), 20000);
    EXPECT_EQ(count("SELECT cash_minor FROM sales WHERE id = 1"), 0);
    EXPECT_EQ(count("SELECT cashless_minor FROM sales WHERE id = 1"), 10000);
    EXPECT_EQ(count("SELECT cashless_minor FROM sales WHERE id = 5"), 7000);
}

}  // namespace
}  // namespace kavro::test
