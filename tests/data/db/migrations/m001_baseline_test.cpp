/*
 * Tests for the first migration and for the fixed identity of migrations 1 to 7. The first test
 * builds each migration class directly and compares its version, name and fingerprint with a table
 * of expected values. The other tests run upgradeTo to version 1 from three starting points: an
 * empty file, the earliest release's file and the 1.3.0 file. They read the schema back through
 * the schema_probe helpers and compare the text forms of columns, definitions, foreign keys and
 * index names.
 */
#include "data/db/migrations/m001_baseline.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/migrations/m003_audit_log.h"
#include "data/db/migrations/m004_document_lifecycle.h"
#include "data/db/migrations/m005_partial_returns.h"
#include "data/db/migrations/m006_batches_and_costing.h"
#include "data/db/migrations/m007_suppliers_and_payables.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using test::columnsOf;
using test::indexNamesOf;
using Columns = std::vector<std::string>;

// This is the text columnsOf gives for the column. The old CREATE TABLE wrote the default as
// (datetime('now')), but here it appears without the parentheses.
const char* const kCreatedAt = "created_at TEXT NOT NULL DEFAULT datetime('now')";

// Stored fingerprints of files already in shops: changing a migration's content changes these.
TEST(MigrationsOneToSeven, KeepTheirVersionsNamesAndFingerprints) {
    struct Expected {
        std::shared_ptr<Migration> migration;
        int version;
        const char* name;
        const char* fingerprint;
    };
    // The migrations are constructed directly rather than taken from the registry, so each class
    // is checked on its own even if registration changes.
    const Expected table[] = {
        {std::make_shared<M001Baseline>(), 1, "baseline_1_3_0", "a5583c8c02460875"},
        {std::make_shared<M002MoneyAndIntegrity>(), 2, "money_in_kopecks_and_foreign_keys", "a0990a973f53df25"},
        {std::make_shared<M003AuditLog>(), 3, "audit_log", "07eb92696a555429"},
        {std::make_shared<M004DocumentLifecycle>(), 4, "document_lifecycle", "0b3e910157e912e9"},
        {std::make_shared<M005PartialReturns>(), 5, "partial_returns", "5ff54ada6d0fdfec"},
        {std::make_shared<M006BatchesAndCosting>(), 6, "batches_and_costing", "4f8021a953efcf5a"},
        {std::make_shared<M007SuppliersAndPayables>(), 7, "suppliers_and_payables", "4b254c44452501b0"},
    };
    for (const auto& e : table) {
        EXPECT_EQ(e.migration->version(), e.version);
        EXPECT_EQ(e.migration->name(), e.name);
        // The name is streamed into the failure message, so a changed fingerprint says which
        // migration it belongs to.
        EXPECT_EQ(e.migration->fingerprint(), e.fingerprint) << e.name;
    }
}

TEST(M001Baseline, NewFileGetsTheTwelveBaselineTables) {
    test::TempDir dir;
    SqliteConnection db(dir.file("kavro.db"));
    // The file starts with no tables, so version 1 has to create every baseline table from
    // nothing.
    test::upgradeTo(db, 1);

    // Columns appear in declared order. AUTOINCREMENT and CHECK clauses are absent from the
    // columnsOf text, for example products.id shows only as INTEGER PRIMARY KEY, so they are
    // checked against the full definition further down.
    const std::pair<const char*, Columns> baseline[] = {
        {"products",
         {"id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "barcode TEXT", "sku TEXT", "category TEXT DEFAULT ''",
          "unit TEXT DEFAULT 'шт'", "price REAL NOT NULL DEFAULT 0", "cost REAL NOT NULL DEFAULT 0",
          "stock REAL NOT NULL DEFAULT 0", "min_stock REAL NOT NULL DEFAULT 0", "archived INTEGER NOT NULL DEFAULT 0",
          kCreatedAt}},
        {"sales",
         {"id INTEGER PRIMARY KEY", "total REAL NOT NULL DEFAULT 0", "cost_total REAL NOT NULL DEFAULT 0",
          "payment_method TEXT NOT NULL DEFAULT 'cash'", "paid REAL NOT NULL DEFAULT 0",
          "change_due REAL NOT NULL DEFAULT 0", "employee_id INTEGER", "shift_id INTEGER", "returned_at TEXT",
          kCreatedAt}},
        {"sale_items",
         {"id INTEGER PRIMARY KEY", "sale_id INTEGER NOT NULL", "product_id INTEGER", "name TEXT NOT NULL",
          "price REAL NOT NULL", "cost REAL NOT NULL DEFAULT 0", "qty REAL NOT NULL"}},
        {"suppliers",
         {"id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "phone TEXT DEFAULT ''", "note TEXT DEFAULT ''",
          "archived INTEGER NOT NULL DEFAULT 0", kCreatedAt}},
        {"documents",
         {"id INTEGER PRIMARY KEY", "type TEXT NOT NULL", "note TEXT DEFAULT ''", "total REAL NOT NULL DEFAULT 0",
          "status TEXT NOT NULL DEFAULT 'done'", "supplier_id INTEGER", kCreatedAt}},
        {"document_items",
         {"id INTEGER PRIMARY KEY", "document_id INTEGER NOT NULL", "product_id INTEGER", "name TEXT NOT NULL",
          "qty REAL NOT NULL", "cost REAL NOT NULL DEFAULT 0", "price REAL NOT NULL DEFAULT 0"}},
        {"employees",
         {"id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "pin TEXT NOT NULL", "role TEXT NOT NULL DEFAULT 'cashier'",
          "permissions TEXT NOT NULL DEFAULT 'sell'", "archived INTEGER NOT NULL DEFAULT 0", kCreatedAt}},
        {"shifts",
         {"id INTEGER PRIMARY KEY", "employee_id INTEGER NOT NULL", "opened_at TEXT NOT NULL DEFAULT datetime('now')",
          "closed_at TEXT"}},
        {"cash_movements",
         {"id INTEGER PRIMARY KEY", "type TEXT NOT NULL", "amount REAL NOT NULL", "note TEXT DEFAULT ''",
          "employee_id INTEGER", "ref_type TEXT DEFAULT ''", "ref_id INTEGER", kCreatedAt}},
        {"stock_movements",
         {"id INTEGER PRIMARY KEY", "product_id INTEGER NOT NULL", "type TEXT NOT NULL", "qty REAL NOT NULL",
          "reason TEXT DEFAULT ''", "ref_type TEXT DEFAULT ''", "ref_id INTEGER", kCreatedAt}},
        {"settings", {"key TEXT PRIMARY KEY", "value TEXT NOT NULL DEFAULT ''"}},
    };
    // schema_migrations is expected alongside the twelve baseline tables. The list is sorted
    // before comparing, so it matches a name list in alphabetical order regardless of creation
    // order.
    std::vector<std::string> expectedTables = {"schema_migrations"};
    for (const auto& [table, columns] : baseline) {
        EXPECT_EQ(columnsOf(db, table), columns) << table;
        expectedTables.push_back(table);
    }
    std::sort(expectedTables.begin(), expectedTables.end());
    EXPECT_EQ(test::tableNames(db), expectedTables);

    // definitionOf returns the stored CREATE statement, which still carries the clauses columnsOf
    // leaves out.
    const std::string products = test::definitionOf(db, "products");
    for (const char* check : {"CHECK(price >= 0)", "CHECK(cost >= 0)", "CHECK(min_stock >= 0)", "AUTOINCREMENT"}) {
        EXPECT_NE(products.find(check), std::string::npos) << check;
    }
    EXPECT_EQ(test::foreignKeysOf(db, "sale_items"), Columns{"sale_id -> sales(id) ON DELETE CASCADE"});
    EXPECT_EQ(test::foreignKeysOf(db, "document_items"), Columns{"document_id -> documents(id) ON DELETE CASCADE"});
    // On an empty file there are no duplicates, so both barcode indexes exist. The unique one is
    // partial: NULL and empty barcodes fall outside it, so many products can have no barcode.
    EXPECT_EQ(indexNamesOf(db, "products"), (Columns{"idx_products_barcode", "idx_products_barcode_unique"}));
    EXPECT_EQ(test::definitionOf(db, "idx_products_barcode_unique"),
              "CREATE UNIQUE INDEX idx_products_barcode_unique ON products(barcode) "
              "WHERE barcode IS NOT NULL AND barcode <> ''");
}

// The earliest file lacks five columns and the suppliers table. Version 1 must add them without
// losing the one row in each existing table.
TEST(M001Baseline, PatchesAFileOfTheEarliestReleaseAndKeepsItsRows) {
    test::TempDir dir;
    test::makeEarliestVersion0Database(dir.file("kavro.db"));
    SqliteConnection db(dir.file("kavro.db"));
    test::upgradeTo(db, 1);

    // Added columns come after the ones the file already had.
    const Columns sales = columnsOf(db, "sales");
    // created_at was the last column of the old sales table. The three added columns follow it in
    // the order the migration adds them, not where 1.3.0 declares them.
    EXPECT_EQ(Columns(sales.end() - 4, sales.end()),
              (Columns{kCreatedAt, "employee_id INTEGER", "shift_id INTEGER", "returned_at TEXT"}));
    EXPECT_EQ(columnsOf(db, "documents").back(), "supplier_id INTEGER");
    EXPECT_EQ(columnsOf(db, "employees"),
              (Columns{"id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "pin TEXT NOT NULL",
                       "role TEXT NOT NULL DEFAULT 'cashier'", "archived INTEGER NOT NULL DEFAULT 0", kCreatedAt,
                       "permissions TEXT NOT NULL DEFAULT 'sell'"}));
    // The existing administrator row, inserted without permissions, receives the new column's
    // default 'sell'.
    EXPECT_EQ(db.scalar("SELECT permissions FROM employees WHERE id = 1").text(), "sell");
    // suppliers did not exist in this file, so it is created with all six of its columns.
    EXPECT_EQ(columnsOf(db, "suppliers").size(), 6u);

    const auto sale = db.queryOne("SELECT * FROM sales WHERE id = 1");
    ASSERT_TRUE(sale);
    EXPECT_DOUBLE_EQ((*sale)["total"].real(), 45.9);
    EXPECT_TRUE((*sale)["employee_id"].isNull());
    EXPECT_TRUE((*sale)["returned_at"].isNull());
    // This file has only one product, barcode 4601111, so nothing is shared and the unique index
    // is built.
    EXPECT_EQ(indexNamesOf(db, "products"), (Columns{"idx_products_barcode", "idx_products_barcode_unique"}));
}

// In the 1.3.0 file, barcode 4600001 is on products 1 and 2 and 4600002 is on products 3 and 4.
// The unique index cannot be built, yet the upgrade still completes and reaches version 1.
TEST(M001Baseline, SharedBarcodesOnlyLeaveTheUniqueIndexOut) {
    test::TempDir dir;
    test::makeVersion0Database(dir.file("kavro.db"));
    SqliteConnection db(dir.file("kavro.db"));
    test::upgradeTo(db, 1);

    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 1);
    EXPECT_EQ(indexNamesOf(db, "products"), Columns{"idx_products_barcode"});
    // A file of release 1.3.0 already has every baseline column; its rows stay as they were.
    EXPECT_EQ(columnsOf(db, "employees")[4], "permissions TEXT NOT NULL DEFAULT 'sell'");
    // Money is still REAL at version 1, so 12.345 is kept as written. Conversion to kopecks
    // happens only at version 2.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT price FROM products WHERE id = 1").real(), 12.345);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM products").integer(), 7);
    EXPECT_EQ(db.scalar("SELECT status FROM documents WHERE id = 1").text(), "done");
}

}  // namespace
}  // namespace kavro
