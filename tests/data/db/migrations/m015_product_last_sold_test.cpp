/*
 * Checks migration 15, which keeps each product's last_sold_at equal to the latest created_at
 * among the sales its lines belong to, through a backfill and triggers. outOfStep() recomputes
 * that value for every product and counts the rows that differ, and expectStored() checks the
 * stored value for chosen ids. The first test backfills a version 14 database and reruns the step.
 * The second applies a chain of writes to lines, sales and products at version 15, running both
 * checks after each write.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {
namespace {

using Expected = std::vector<std::pair<int, std::optional<std::string>>>;

class M015ProductLastSoldTest : public LateMigrationTest {
protected:
    // Products whose stored time differs from the latest sale of their lines, worked out afresh.
    std::int64_t outOfStep() {
        // IS NOT treats two NULLs as equal, so a product with no line joined to a sale counts as
        // in step only while its last_sold_at is NULL.
        return count(
            "SELECT COUNT(*) FROM products WHERE last_sold_at IS NOT (SELECT MAX(s.created_at) FROM sale_items si "
            "JOIN sales s ON s.id = si.sale_id WHERE si.product_id = products.id)");
    }

    // Checks only the listed ids. nullopt means the stored value must be NULL, and its text is
    // printed on failure.
    void expectStored(const Expected& expected) {
        for (const auto& [id, time] : expected) {
            const SqlValue stored = db().scalar("SELECT last_sold_at FROM products WHERE id = ?", {id});
            if (time) {
                EXPECT_EQ(stored.text(), *time) << "product " << id;
            } else {
                EXPECT_TRUE(stored.isNull()) << "product " << id << ": " << stored.text();
            }
        }
    }
};

TEST_F(M015ProductLastSoldTest, TheBackfillTakesEachProductsLatestSaleOverAllItsLines) {
    openAt(14);
    // Product 1 is sold in sales 1, 2 and 3. Product 3 appears only in sale 999, which does not
    // exist. Product 4 appears in sale 1 and in the numeric-time sale 4. Product 2 appears in
    // none.
    db().exec(
        "INSERT INTO products (id, name) VALUES (1, 'Сыр'), (2, 'Чай'), (3, 'Мёд'), (4, 'Соль');"
        "INSERT INTO sales (id, created_at, returned_at) VALUES (1, '2025-03-01 10:00:00', NULL),"
        " (2, '2025-05-02 09:00:00', '2025-05-03 09:00:00'), (3, '2025-04-01 12:00:00', NULL);"
        "INSERT INTO sales (id, created_at) VALUES (4, 1700000000);"
        "INSERT INTO sale_items (sale_id, product_id, name, qty) VALUES (1, 1, 'Сыр', 1), (2, 1, 'Сыр', 1),"
        " (3, 1, 'Сыр', 2), (999, 3, 'Мёд', 1), (4, 4, 'Соль', 1), (1, 4, 'Соль', 1), (3, NULL, 'Удалён', 1);");
    // An old numeric time is held as its text, which sorts before any date.
    ASSERT_EQ(db().scalar("SELECT typeof(created_at) FROM sales WHERE id = 4").text(), "text");

    migrateTo(15);

    // The returned sale still counts; a line of a missing sale and a line without a product do not.
    const Expected expected = {
        {1, "2025-05-02 09:00:00"}, {2, std::nullopt}, {3, std::nullopt}, {4, "2025-03-01 10:00:00"}};
    // For product 4, MAX over text puts '2025-03-01 10:00:00' above '1700000000', since '2' sorts
    // after '1'.
    expectStored(expected);
    EXPECT_EQ(outOfStep(), 0);
    EXPECT_TRUE(indexExists("idx_sale_items_odd_qty"));
    // The step must create eight triggers with last_sold in their names, and the rerun must leave
    // the values as they were.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%last_sold%'"), 8);

    runAgain(15);
    expectStored(expected);
    EXPECT_EQ(outOfStep(), 0);
}

TEST_F(M015ProductLastSoldTest, EveryWriteToLinesSalesOrProductsKeepsItInStep) {
    openAt(15);
    db().exec(
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO products (id, name) VALUES (1, 'Сыр'), (2, 'Чай');"
        "INSERT INTO sales (id, created_at) VALUES (1, '2025-01-10 10:00:00'), (2, '2025-02-10 10:00:00'),"
        " (3, '2025-03-10 10:00:00');");
    // Builds an insert of one line for the given sale and product.
    const auto line = [](int sale, int product) {
        return "INSERT INTO sale_items (sale_id, product_id, name, qty) VALUES (" + std::to_string(sale) + ", " +
               std::to_string(product) + ", 'x', 1)";
    };
    struct Step {
        const char* label;
        std::string sql;
        Expected expected;
    };
    // Steps build on each other, and each lists only the products it affects. After the sale 3
    // line is deleted, product 1 is left with sales 1 and 2, giving 2025-02-10 10:00:00. After the
    // id change from 50 to 51, the lines still name 50, so product 51 holds NULL.
    const std::vector<Step> steps = {
        {"a sale", line(1, 1), {{1, "2025-01-10 10:00:00"}, {2, std::nullopt}}},
        {"a later sale", line(3, 1), {{1, "2025-03-10 10:00:00"}}},
        {"an earlier sale", line(2, 1), {{1, "2025-03-10 10:00:00"}}},
        {"the latest line deleted", "DELETE FROM sale_items WHERE sale_id = 3", {{1, "2025-02-10 10:00:00"}}},
        {"a line moved to another product",
         "UPDATE sale_items SET product_id = 2 WHERE sale_id = 2",
         {{1, "2025-01-10 10:00:00"}, {2, "2025-02-10 10:00:00"}}},
        {"a line moved to a later sale",
         "UPDATE sale_items SET sale_id = 3 WHERE sale_id = 1",
         {{1, "2025-03-10 10:00:00"}}},
        {"the latest sale's time put back",
         "UPDATE sales SET created_at = '2024-12-31 23:00:00' WHERE id = 3",
         {{1, "2024-12-31 23:00:00"}, {2, "2025-02-10 10:00:00"}}},
        {"a sale's time put forward",
         "UPDATE sales SET created_at = '2025-06-01 08:00:00' WHERE id = 2",
         {{1, "2024-12-31 23:00:00"}, {2, "2025-06-01 08:00:00"}}},
        {"a sale at an old numeric time",
         "INSERT INTO sales (id, created_at) VALUES (4, 1700000000); " + line(4, 1),
         {{1, "2024-12-31 23:00:00"}}},
        {"a numeric time alone", "DELETE FROM sale_items WHERE sale_id = 3", {{1, "1700000000"}}},
        {"the sale returned",
         "UPDATE sales SET returned_at = '2025-06-02 08:00:00' WHERE id = 2",
         {{2, "2025-06-01 08:00:00"}}},
        {"a sale deleted with its lines", "DELETE FROM sales WHERE id = 2", {{1, "1700000000"}, {2, std::nullopt}}},
        {"the product deleted",
         "UPDATE sale_items SET product_id = NULL WHERE product_id = 1; DELETE FROM products WHERE id = 1",
         {{2, std::nullopt}}},
        // With foreign keys off, lines may come before their sale and outlive it.
        {"a line before its sale",
         "PRAGMA foreign_keys = OFF; " + line(10, 2) + "; " + line(10, 2),
         {{2, std::nullopt}}},
        {"its sale comes",
         "INSERT INTO sales (id, created_at) VALUES (10, '2025-07-01 00:00:00')",
         {{2, "2025-07-01 00:00:00"}}},
        {"the sale deleted without its lines", "DELETE FROM sales WHERE id = 10", {{2, std::nullopt}}},
        {"a product given the id of lines already there",
         "INSERT INTO sales (id, created_at) VALUES (11, '2025-08-01 00:00:00'); " + line(11, 50) +
             "; INSERT INTO products (id, name) VALUES (50, 'Новый')",
         {{50, "2025-08-01 00:00:00"}}},
        {"a product's id changed", "UPDATE products SET id = 51 WHERE id = 50", {{51, std::nullopt}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        // Running outOfStep() after every statement catches a product that the step's expected
        // list leaves out.
        db().exec(step.sql);
        expectStored(step.expected);
        EXPECT_EQ(outOfStep(), 0);
    }
}

}  // namespace
}  // namespace kavro::test
