/*
 * Checks migration 16, which replaces idx_stock_movements_product with
 * idx_stock_movements_product_qty. planOf() joins the detail column of EXPLAIN QUERY PLAN. The
 * test searches that text for a covering-index scan and for the absence of a temporary B-tree,
 * then reruns the step and expects the same pair of index states.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {
namespace {

class M016StockJournalIndexTest : public LateMigrationTest {
protected:
    // The plan SQLite makes for the statement, its lines joined.
    std::string planOf(const std::string& sql) {
        std::string plan;
        for (const SqlRow& row : rows("EXPLAIN QUERY PLAN " + sql)) plan += row["detail"].text() + "\n";
        return plan;
    }
};

TEST_F(M016StockJournalIndexTest, AProductsJournalIsSummedFromTheIndexAloneAndTheIndexItCoversGoes) {
    openAt(15);
    // Seeded with one movement that has no product, so a count over non-NULL product_id rows gives
    // 3 of 4.
    db().exec(
        "INSERT INTO products (id, name) VALUES (1, 'Сыр'), (2, 'Чай');"
        "INSERT INTO stock_movements (product_id, type, qty, created_at) VALUES (1, 'in', 5, '2025-01-10 10:00:00'),"
        " (1, 'out', -2, '2025-02-10 10:00:00'), (2, 'in', 0.25, '2025-02-11 10:00:00'), (NULL, 'in', 9, '2025-02-12');");
    ASSERT_TRUE(indexExists("idx_stock_movements_product"));

    migrateTo(16);

    EXPECT_TRUE(indexExists("idx_stock_movements_product_qty"));
    EXPECT_FALSE(indexExists("idx_stock_movements_product"));
    // The figures of the stock page and the integrity check read no row of the table.
    const std::string perProduct =
        "SELECT TOTAL(qty) FROM stock_movements WHERE product_id = 1 AND created_at < '2025-02-01'";
    EXPECT_NE(planOf(perProduct).find("COVERING INDEX idx_stock_movements_product_qty"), std::string::npos)
        << planOf(perProduct);
    const std::string grouped =
        "SELECT product_id, TOTAL(qty) FROM stock_movements WHERE product_id IS NOT NULL GROUP BY product_id "
        "ORDER BY product_id";
    const std::string groupedPlan = planOf(grouped);
    EXPECT_NE(groupedPlan.find("COVERING INDEX idx_stock_movements_product_qty"), std::string::npos) << groupedPlan;
    // No TEMP B-TREE means GROUP BY and ORDER BY are served by the index's order, with no separate
    // sort.
    EXPECT_EQ(groupedPlan.find("TEMP B-TREE"), std::string::npos) << "grouped in the index's order: " << groupedPlan;
    // INDEXED BY makes SQLite fail the statement if it cannot use that index, so this count also
    // shows that the index serves an IS NOT NULL filter.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_movements INDEXED BY idx_stock_movements_product_qty "
                    "WHERE product_id IS NOT NULL"),
              3);

    runAgain(16);
    EXPECT_TRUE(indexExists("idx_stock_movements_product_qty"));
    EXPECT_FALSE(indexExists("idx_stock_movements_product"));
}

}  // namespace
}  // namespace kavro::test
