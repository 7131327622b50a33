/*
 * Checks the migration to version 6 in three settings. A legacy-fixture database turns its stock
 * on hand into opening batches and average costs. A version-5 database gets the costing_method
 * setting only when it is absent. A new file has its batch tables, foreign keys, checks and
 * indexes compared text for text. Each test makes its own temporary directory, so no database is
 * shared between tests or loop passes.
 */
#include "data/db/migrations/m006_batches_and_costing.h"

#include <iterator>

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Texts = std::vector<std::string>;

TEST(M006BatchesAndCosting, StockOnHandBecomesOneOpeningBatchPerProduct) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 6);
    SqliteConnection db(dir.file("kavro.db"));

    // Products 2 and 6 have no stock and product 3 is below zero: no batch for them.
    const auto batches = db.query("SELECT * FROM stock_batches ORDER BY product_id");
    // Only the columns named here are compared cell by cell; the fixed batch-number text and the
    // NULL links are checked for every row below. Each batch starts full, with qty_left equal to
    // qty, which agrees with the empty consumption table checked at the end.
    const SqlRow expected[] = {
        {{"product_id", 1},
         {"received_at", "2024-01-10 09:00:00"},
         {"cost_minor", 850},
         {"qty", 10.0},
         {"qty_left", 10.0}},
        {{"product_id", 4},
         {"received_at", "2024-01-13 09:00:00"},
         {"cost_minor", 25000},
         {"qty", 2.5},
         {"qty_left", 2.5}},
        {{"product_id", 5},
         {"received_at", "2024-01-14 09:00:00"},
         {"cost_minor", 1200},
         {"qty", 3.0},
         {"qty_left", 3.0}},
        {{"product_id", 7},
         {"received_at", "2024-01-16 09:00:00"},
         {"cost_minor", 4125},
         {"qty", 4.0},
         {"qty_left", 4.0}},
    };
    // ASSERT rather than EXPECT: with a count mismatch the loop below would index past the end of
    // expected or of batches.
    ASSERT_EQ(batches.size(), std::size(expected));
    for (std::size_t i = 0; i < batches.size(); ++i) {
        // The row index and column name are streamed into the failure message, so a mismatch says
        // which batch and which cell differ.
        for (const auto& [column, value] : expected[i].cells())
            EXPECT_EQ(batches[i][column], value) << i << " " << column;
        EXPECT_EQ(batches[i]["batch_number"].text(), "Начальный остаток");
        EXPECT_TRUE(batches[i]["document_id"].isNull());
        EXPECT_TRUE(batches[i]["supplier_id"].isNull());
        EXPECT_TRUE(batches[i]["expires_at"].isNull());
    }
    // The generated cost column divides cost_minor by 100.0, so 850 gives 8.5.
    EXPECT_DOUBLE_EQ(batches[0]["cost"].real(), 8.5);

    // avg_cost_minor is seeded from cost_minor for every product, whether or not it got a batch.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM products WHERE avg_cost_minor <> cost_minor").integer(), 0);
    // Product 3 got no batch because its stock is below zero, yet its cost is still taken over.
    EXPECT_EQ(db.scalar("SELECT avg_cost_minor FROM products WHERE id = 3").integer(), 20000);  // archived too
    // Opening batches come with no consumption history, matching qty_left being equal to qty.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_batch_consumption").integer(), 0);
}

TEST(M006BatchesAndCosting, CostingMethodDefaultsToAverageWithoutOverwriting) {
    // Each pair is the setting stored before the upgrade (nullptr for none) and the value expected
    // after it: an absent setting becomes average, while an existing fifo is left as it is.
    const std::pair<const char*, const char*> cases[] = {{nullptr, "average"}, {"fifo", "fifo"}};
    for (const auto& [stored, expected] : cases) {
        // A new directory per case, so the fifo row of one pass never reaches the other.
        test::TempDir dir;
        test::makeDatabaseAtVersion(dir.file("kavro.db"), 5);
        SqliteConnection db(dir.file("kavro.db"));
        // The value is bound as a parameter; nothing is inserted for the nullptr case.
        if (stored) db.execute("INSERT INTO settings (key, value) VALUES ('costing_method', ?)", {stored});
        test::upgradeTo(db, 6);
        EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'costing_method'").text(), expected);
        // The fixture's shop_name must survive, so the migration may write only its own key.
        EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Продукты у дома");
    }
}

// No fixture here: the connection opens a new file, and upgradeTo has to build every version up to
// 6 from nothing.
TEST(M006BatchesAndCosting, BatchTablesHaveTheirFirstForm) {
    test::TempDir dir;
    SqliteConnection db(dir.file("kavro.db"));
    test::upgradeTo(db, 6);

    const Texts products = test::columnsOf(db, "products");
    // The table has 17 columns in all; only the last three, appended by this migration, are
    // compared.
    ASSERT_EQ(products.size(), 17u);
    EXPECT_EQ(Texts(products.end() - 3, products.end()),
              (Texts{"avg_cost_minor INTEGER NOT NULL DEFAULT 0", "track_batches INTEGER NOT NULL DEFAULT 0",
                     "shelf_life_days INTEGER"}));
    // columnsOf shortens a generated column to its name, its type and GENERATED, so the full
    // expression of cost is checked against the table definition below.
    EXPECT_EQ(test::columnsOf(db, "stock_batches"),
              (Texts{"id INTEGER PRIMARY KEY", "product_id INTEGER NOT NULL", "document_id INTEGER",
                     "supplier_id INTEGER", "received_at TEXT NOT NULL DEFAULT datetime('now')",
                     "cost_minor INTEGER NOT NULL DEFAULT 0", "qty REAL NOT NULL", "qty_left REAL NOT NULL",
                     "expires_at TEXT", "batch_number TEXT NOT NULL DEFAULT ''", "series TEXT NOT NULL DEFAULT ''",
                     "vat_rate REAL NOT NULL DEFAULT 0", "vat_minor INTEGER NOT NULL DEFAULT 0",
                     "supplier_document TEXT NOT NULL DEFAULT ''", "cost REAL GENERATED"}));
    // The expected list is in column-name order, not in the order the columns are declared.
    EXPECT_EQ(test::foreignKeysOf(db, "stock_batches"),
              (Texts{"document_id -> documents(id) ON DELETE SET NULL", "product_id -> products(id) ON DELETE RESTRICT",
                     "supplier_id -> suppliers(id) ON DELETE SET NULL"}));
    const std::string batches = test::definitionOf(db, "stock_batches");
    // Both checks search the CREATE TABLE text; npos would mean the clause is absent.
    EXPECT_NE(batches.find("cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0)"), std::string::npos);
    EXPECT_NE(batches.find("cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"), std::string::npos);
    EXPECT_EQ(test::columnsOf(db, "stock_batch_consumption"),
              (Texts{"id INTEGER PRIMARY KEY", "batch_id INTEGER NOT NULL", "product_id INTEGER",
                     "ref_type TEXT NOT NULL DEFAULT ''", "ref_id INTEGER", "qty REAL NOT NULL",
                     "cost_minor INTEGER NOT NULL DEFAULT 0", "created_at TEXT NOT NULL DEFAULT datetime('now')"}));
    EXPECT_EQ(
        test::foreignKeysOf(db, "stock_batch_consumption"),
        (Texts{"batch_id -> stock_batches(id) ON DELETE RESTRICT", "product_id -> products(id) ON DELETE SET NULL"}));
    const std::pair<const char*, const char*> indexes[] = {
        {"idx_batches_product", "CREATE INDEX idx_batches_product ON stock_batches(product_id, received_at)"},
        {"idx_batches_open", "CREATE INDEX idx_batches_open ON stock_batches(product_id, qty_left)"},
        {"idx_batches_expiry", "CREATE INDEX idx_batches_expiry ON stock_batches(expires_at)"},
        {"idx_consumption_ref", "CREATE INDEX idx_consumption_ref ON stock_batch_consumption(ref_type, ref_id)"},
    };
    // Each index is compared by its exact CREATE text, column order included.
    for (const auto& [name, definition] : indexes) EXPECT_EQ(test::definitionOf(db, name), definition);
    // A new file has no products, hence no opening batches, but still the costing method.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_batches").integer(), 0);
    // costing_method still defaults to average when there are no products at all.
    EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'costing_method'").text(), "average");
}

}  // namespace
}  // namespace kavro
