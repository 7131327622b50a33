/*
 * Checks that Product::fromMap turns a result row into a Product. One test uses a row shaped like
 * the current schema and another uses a row read back from an SQLite file with an older table
 * layout. The older layout keeps prices as REAL roubles and allows NULL texts, so that test goes
 * through a real SqliteConnection in a temporary directory to get the types SQLite itself stores.
 * The last test pins which archived values count as archived.
 */
#include "domain/models/product.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

TEST(ProductTest, ReadsEveryColumnOfTheCurrentSchema) {
    const SqlRow row{
        {"id", 5},
        {"name", "Молоко 1л"},
        {"barcode", "4601234567890"},
        {"sku", "MLK-1"},
        {"category", "Молочное"},
        {"unit", "л"},
        {"price_minor", 8990},
        {"price", 89.9},
        {"cost_minor", 6100},
        {"stock", 12.5},
        {"min_stock", 3.0},
        {"archived", 0},
        {"wholesale_price_minor", 7500},
        {"min_price_minor", 7000},
        {"max_stock", 40.0},
        {"manufacturer", "Молзавод"},
        {"country", "Россия"},
        {"storage_place", "Холодильник 2"},
        {"avg_cost_minor", 6050},
    };
    // The row carries both price_minor and a REAL price of the same amount, so priceMoney() and
    // price() are checked against one product.
    const Product p = Product::fromMap(row);
    EXPECT_EQ(p.id(), 5);
    EXPECT_EQ(p.name(), "Молоко 1л");
    EXPECT_EQ(p.barcode(), "4601234567890");
    EXPECT_EQ(p.sku(), "MLK-1");
    EXPECT_EQ(p.category(), "Молочное");
    EXPECT_EQ(p.unit(), "л");
    EXPECT_EQ(p.priceMoney(), Money::fromMinor(8990));
    EXPECT_DOUBLE_EQ(p.price(), 89.9);
    EXPECT_EQ(p.costMoney(), Money::fromMinor(6100));
    EXPECT_DOUBLE_EQ(p.stock(), 12.5);
    EXPECT_DOUBLE_EQ(p.minStock(), 3.0);
    EXPECT_FALSE(p.archived());
    EXPECT_EQ(p.wholesalePriceMoney(), Money::fromMinor(7500));
    EXPECT_EQ(p.minPriceMoney(), Money::fromMinor(7000));
    EXPECT_DOUBLE_EQ(p.maxStock(), 40.0);
    EXPECT_EQ(p.manufacturer(), "Молзавод");
    EXPECT_EQ(p.country(), "Россия");
    EXPECT_EQ(p.storagePlace(), "Холодильник 2");
}

// A file from before the money migration keeps prices as REAL roubles and allows NULL texts.
TEST(ProductTest, ReadsARowOfAnOlderFile) {
    test::TempDir dir;
    // Builds the pre-migration products table, which has no _minor columns and none of the later
    // stock or supplier fields.
    SqliteConnection db(dir.file("old.db"));
    db.exec(
        "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, barcode TEXT, sku TEXT,"
        " category TEXT DEFAULT '', unit TEXT DEFAULT 'шт', price REAL NOT NULL DEFAULT 0,"
        " cost REAL NOT NULL DEFAULT 0, stock REAL NOT NULL DEFAULT 0, min_stock REAL NOT NULL DEFAULT 0,"
        " archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')))");
    // The explicit NULLs bypass the column defaults, so unit stays NULL in the file and the "шт"
    // checked below comes from the reader's fallback. The text "4" goes into a REAL column, where
    // SQLite stores it as the number 4.0.
    db.execute(
        "INSERT INTO products (name, barcode, unit, price, cost, stock, archived)"
        " VALUES (?, NULL, NULL, ?, ?, ?, ?)",
        {"Хлеб", 12.345, 150, "4", 1});
    const Product p = Product::fromMap(*db.queryOne("SELECT * FROM products"));

    EXPECT_EQ(p.barcode(), "");
    EXPECT_EQ(p.unit(), "шт");
    EXPECT_EQ(p.sku(), "");
    // The test expects 12.345 roubles to come back as 1235 kopecks, with the half kopeck rounded
    // up.
    EXPECT_EQ(p.priceMoney(), Money::fromMinor(1235));
    // A whole number in a REAL column still comes back as roubles.
    EXPECT_EQ(p.costMoney(), Money::fromMinor(15000));
    EXPECT_DOUBLE_EQ(p.stock(), 4.0);
    EXPECT_TRUE(p.archived());
    // Columns the old table never had, such as wholesale_price_minor and max_stock, read as zero
    // rather than failing.
    EXPECT_EQ(p.wholesalePriceMoney(), Money::zero);
    EXPECT_DOUBLE_EQ(p.maxStock(), 0.0);
}

TEST(ProductTest, ArchivedOnlyForOne) {
    const struct {
        SqlValue archived;
        bool expected;
    } cases[] = {{1, true}, {0, false}, {2, false}, {nullptr, false}};
    for (const auto& c : cases) {
        // fromMap accepts a row holding nothing but id and archived.
        const Product p = Product::fromMap(SqlRow{{"id", 1}, {"archived", c.archived}});
        EXPECT_EQ(p.archived(), c.expected) << "archived = " << c.archived.text();
    }
}

}  // namespace
}  // namespace kavro
