/*
 * Tests for the M005PartialReturns migration, run on a version-4 database seeded with two extra
 * sales. The fixture adds sale 10, returned whole, and sale 11, not returned, along with their
 * items, then upgrades to version 5. The tests check three things: that every whole-receipt return
 * became a sale_returns row with item lines, that sale_items.returned_qty is filled, and that
 * rerunning up() adds no rows. They also compare the final column lists, foreign keys, checks and
 * indexes of the return tables.
 */
#include "data/db/migrations/m005_partial_returns.h"

#include <memory>

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Texts = std::vector<std::string>;

// A version-4 file: the old file's receipt 2 was returned whole before the upgrade to kopecks;
// receipt 10 was returned whole at version 4, receipt 11 was not returned.
class PartialReturnsFromVersion4 : public ::testing::Test {
protected:
    // Sale 10's total 15075 is 3 × 2000 + 1.5 × 6050 = 6000 + 9075. Its cost of 9788 is 3 × 1200 +
    // 1.5 × 4125 = 9787.5, rounded up to the next kopeck.
    void SetUp() override {
        test::makeDatabaseAtVersion(dir.file("kavro.db"), 4);
        db = std::make_unique<SqliteConnection>(dir.file("kavro.db"));
        db->exec(R"sql(
INSERT INTO sales (id, total_minor, cost_total_minor, payment_method, paid_minor, employee_id, shift_id,
                   returned_at, created_at)
VALUES (10, 15075, 9788, 'cash', 15075, 3, 7, '2024-03-03 15:00:00', '2024-03-03 14:00:00'),
       (11, 1235, 850, 'cash', 1235, 3, 7, NULL, '2024-03-03 16:00:00');
INSERT INTO sale_items (id, sale_id, product_id, name, price_minor, cost_minor, qty)
VALUES (10, 10, 5, 'Соль', 2000, 1200, 3), (11, 10, 7, 'Сахар', 6050, 4125, 1.5), (12, 11, 1, 'Молоко', 1235, 850, 1);
)sql");
        test::upgradeTo(*db, 5);
    }

    // dir is declared before db, so the connection is destroyed before the temporary directory
    // that holds its file.
    test::TempDir dir;
    std::unique_ptr<SqliteConnection> db;
};

TEST_F(PartialReturnsFromVersion4, WholeReceiptReturnsBecomeReturnDocuments) {
    // Ordered by id, the fixture's older return of sale 2 comes first and the return of sale 10
    // second; sale 11 has no returned_at and yields no row.
    const auto returns = db->query("SELECT * FROM sale_returns ORDER BY id");
    ASSERT_EQ(returns.size(), 2u);
    const auto& old = returns[0];
    EXPECT_EQ(old["sale_id"].integer(), 2);
    EXPECT_EQ(old["total_minor"].integer(), 40000);
    EXPECT_EQ(old["cost_total_minor"].integer(), 25000);
    EXPECT_EQ(old["payment_method"].text(), "card");
    EXPECT_EQ(old["employee_id"].integer(), 2);
    EXPECT_EQ(old["shift_id"].integer(), 7);
    // The return's created_at is the sale's return time, not the sale time; for sale 10 that is
    // 15:00 rather than 14:00.
    EXPECT_EQ(old["created_at"].text(), "2024-03-02 12:00:00");
    // total is derived as total_minor / 100.0, so 40000 gives 400.0.
    EXPECT_DOUBLE_EQ(old["total"].real(), 400.0);
    for (const auto& r : returns) {
        EXPECT_EQ(r["reason"].text(), "Возврат чека целиком");
        EXPECT_EQ(r["number"].text(), "");
    }
    EXPECT_EQ(returns[1]["sale_id"].integer(), 10);
    EXPECT_EQ(returns[1]["employee_id"].integer(), 3);
    EXPECT_EQ(returns[1]["created_at"].text(), "2024-03-03 15:00:00");

    const auto lines = db->query("SELECT * FROM sale_return_items ORDER BY id");
    ASSERT_EQ(lines.size(), 3u);
    // return_id is read from the rows found above rather than written as a number, so the test
    // does not depend on which ids the migration assigned.
    const SqlRow expected[] = {
        {{"return_id", returns[0]["id"]},
         {"sale_item_id", 3},
         {"product_id", 4},
         {"name", "Сыр"},
         {"qty", 1.0},
         {"price_minor", 40000},
         {"cost_minor", 25000}},
        {{"return_id", returns[1]["id"]},
         {"sale_item_id", 10},
         {"product_id", 5},
         {"name", "Соль"},
         {"qty", 3.0},
         {"price_minor", 2000},
         {"cost_minor", 1200}},
        {{"return_id", returns[1]["id"]},
         {"sale_item_id", 11},
         {"product_id", 7},
         {"name", "Сахар"},
         {"qty", 1.5},
         {"price_minor", 6050},
         {"cost_minor", 4125}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the columns listed in each expected row are compared, so the line's own id is not
        // checked.
        for (const auto& [column, value] : expected[i].cells())
            EXPECT_EQ(lines[i][column], value) << i << " " << column;
    }

    const auto returned = db->query("SELECT id, qty, returned_qty FROM sale_items ORDER BY id");
    for (const auto& line : returned) {
        const std::int64_t id = line["id"].integer();
        const bool wasReturned = id == 3 || id == 10 || id == 11;
        EXPECT_DOUBLE_EQ(line["returned_qty"].real(), wasReturned ? line["qty"].real() : 0.0) << "line " << id;
    }
}

// The fixture has already upgraded; running up() again in its own transaction must leave exactly
// the 2 returns and 3 lines.
TEST_F(PartialReturnsFromVersion4, ImportingAgainAddsNothing) {
    db->exec("BEGIN IMMEDIATE");
    M005PartialReturns().up(*db);
    db->exec("COMMIT");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_returns").integer(), 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_return_items").integer(), 3);
}

TEST_F(PartialReturnsFromVersion4, ReturnTablesHaveTheirFinalForm) {
    // returned_qty must be the last column of sale_items.
    EXPECT_EQ(test::columnsOf(*db, "sale_items").back(), "returned_qty REAL NOT NULL DEFAULT 0");
    EXPECT_EQ(
        test::columnsOf(*db, "sale_returns"),
        (Texts{"id INTEGER PRIMARY KEY", "sale_id INTEGER NOT NULL", "number TEXT NOT NULL DEFAULT ''",
               "total_minor INTEGER NOT NULL DEFAULT 0", "cost_total_minor INTEGER NOT NULL DEFAULT 0",
               "payment_method TEXT NOT NULL DEFAULT 'cash'", "reason TEXT NOT NULL DEFAULT ''", "employee_id INTEGER",
               "shift_id INTEGER", "created_at TEXT NOT NULL DEFAULT datetime('now')", "total REAL GENERATED"}));
    // RESTRICT keeps a sale from being deleted while a return points to it.
    EXPECT_EQ(test::foreignKeysOf(*db, "sale_returns"),
              (Texts{"employee_id -> employees(id) ON DELETE SET NULL", "sale_id -> sales(id) ON DELETE RESTRICT",
                     "shift_id -> shifts(id) ON DELETE SET NULL"}));
    EXPECT_EQ(test::columnsOf(*db, "sale_return_items"),
              (Texts{"id INTEGER PRIMARY KEY", "return_id INTEGER NOT NULL", "sale_item_id INTEGER",
                     "product_id INTEGER", "name TEXT NOT NULL", "qty REAL NOT NULL",
                     "price_minor INTEGER NOT NULL DEFAULT 0", "cost_minor INTEGER NOT NULL DEFAULT 0"}));
    // Return lines are deleted along with their return, while deleting a product or sale item only
    // clears the link.
    EXPECT_EQ(test::foreignKeysOf(*db, "sale_return_items"),
              (Texts{"product_id -> products(id) ON DELETE SET NULL", "return_id -> sale_returns(id) ON DELETE CASCADE",
                     "sale_item_id -> sale_items(id) ON DELETE SET NULL"}));
    // columnsOf shows qty without its CHECK, so the table's full definition is searched for it
    // instead.
    EXPECT_NE(test::definitionOf(*db, "sale_return_items").find("qty REAL NOT NULL CHECK(qty > 0)"), std::string::npos);
    // The generated column appears in columnsOf only as "total REAL GENERATED", so its expression
    // and VIRTUAL storage are looked for in the table definition.
    EXPECT_NE(
        test::definitionOf(*db, "sale_returns").find("total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"),
        std::string::npos);
    const std::pair<const char*, const char*> indexes[] = {
        {"idx_sale_returns_sale", "CREATE INDEX idx_sale_returns_sale ON sale_returns(sale_id)"},
        {"idx_sale_returns_created", "CREATE INDEX idx_sale_returns_created ON sale_returns(created_at)"},
        {"idx_sale_return_items_return", "CREATE INDEX idx_sale_return_items_return ON sale_return_items(return_id)"},
    };
    for (const auto& [name, definition] : indexes) EXPECT_EQ(test::definitionOf(*db, name), definition);
    // A qty of 0 must be rejected by the CHECK (qty > 0) on sale_return_items.
    EXPECT_THROW(db->exec("INSERT INTO sale_return_items (return_id, name, qty) VALUES (1, 'x', 0)"), SqliteError);
}

}  // namespace
}  // namespace kavro
