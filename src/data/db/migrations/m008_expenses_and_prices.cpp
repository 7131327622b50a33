/*
 * Moves the schema to version 8. It creates expense categories and expenses, seeds a fixed list of
 * categories, adds pricing and catalogue columns to products, and starts a price history table
 * with one row per product holding its current retail price. Each group of SQL goes through
 * runLateStatements or addLateColumns. The order matters: the categories table must exist before
 * it is seeded, and the first history rows read price_minor and created_at from products.
 */
#include "data/db/migrations/m008_expenses_and_prices.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Code and display name pairs, twelve entries; code is UNIQUE in expense_categories.
constexpr const char* kExpenseCategories[][2] = {
    {"rent", "Аренда"},
    {"salary", "Зарплата"},
    {"utilities", "Коммунальные услуги"},
    {"internet", "Связь и интернет"},
    {"delivery", "Доставка"},
    {"bank", "Банковская комиссия"},
    {"acquiring", "Эквайринг"},
    {"taxes", "Налоги и взносы"},
    {"marketing", "Реклама"},
    {"repair", "Ремонт и обслуживание"},
    {"household", "Хозяйственные расходы"},
    {"other", "Прочие расходы"},
};

}  // namespace

// Only the fixed tag string feeds fingerprintOf.
std::string M008ExpensesAndPrices::fingerprint() const {
    return fingerprintOf("m008:expenses+expense_categories+product_prices");
}

// expenses keeps amount_minor CHECK > 0, so a zero or negative expense is rejected. category_id is
// RESTRICT, so a category in use cannot be deleted. amount reads 150.00 for amount_minor 15000.
void M008ExpensesAndPrices::up(SqliteConnection& db) const {
    // store_id of expenses comes with the stores in migration 10.
    runLateStatements(db, {
                              "CREATE TABLE IF NOT EXISTS expense_categories ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " code TEXT NOT NULL UNIQUE,"
                              " name TEXT NOT NULL,"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))",
                              "CREATE TABLE IF NOT EXISTS expenses ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " category_id INTEGER NOT NULL REFERENCES expense_categories(id) ON DELETE RESTRICT,"
                              " amount_minor INTEGER NOT NULL CHECK(amount_minor > 0),"
                              " spent_at TEXT NOT NULL DEFAULT (datetime('now')),"
                              " payment_method TEXT NOT NULL DEFAULT 'cash',"
                              " supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,"
                              " counterparty TEXT NOT NULL DEFAULT '',"
                              " document_number TEXT NOT NULL DEFAULT '',"
                              " attachment_path TEXT NOT NULL DEFAULT '',"
                              " note TEXT NOT NULL DEFAULT '',"
                              " employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,"
                              " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                              " amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)",
                              "CREATE INDEX IF NOT EXISTS idx_expenses_spent ON expenses(spent_at)",
                              "CREATE INDEX IF NOT EXISTS idx_expenses_category ON expenses(category_id, spent_at)",
                          });

    // INSERT OR IGNORE on the UNIQUE code means a category whose code already exists keeps its row
    // and name, so running this twice adds nothing.
    for (const auto& [code, name] : kExpenseCategories) {
        db.execute("INSERT OR IGNORE INTO expense_categories (code, name) VALUES (?, ?)", {code, name});
    }

    // All new product columns except updated_at are NOT NULL with a default, so existing products
    // get 0 or '' and updated_at stays NULL.
    addLateColumns(db, {
                           {"products", "wholesale_price_minor", "INTEGER NOT NULL DEFAULT 0"},
                           {"products", "min_price_minor", "INTEGER NOT NULL DEFAULT 0"},
                           {"products", "max_stock", "REAL NOT NULL DEFAULT 0"},
                           {"products", "manufacturer", "TEXT NOT NULL DEFAULT ''"},
                           {"products", "country", "TEXT NOT NULL DEFAULT ''"},
                           {"products", "storage_place", "TEXT NOT NULL DEFAULT ''"},
                           {"products", "updated_at", "TEXT"},
                       });

    // Each first history row starts and is applied at the product's created_at, so its applied_at
    // is set, whereas a later row's applied_at defaults to NULL. ORDER BY p.id gives the rows ids
    // in product order. History rows go with their product through CASCADE, and price_minor may be
    // 0 but not negative.
    runLateStatements(
        db, {
                "CREATE TABLE IF NOT EXISTS product_prices ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
                " kind TEXT NOT NULL DEFAULT 'retail',"
                " price_minor INTEGER NOT NULL CHECK(price_minor >= 0),"
                " starts_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " applied_at TEXT,"
                " employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,"
                " reason TEXT NOT NULL DEFAULT '',"
                " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL)",
                "CREATE INDEX IF NOT EXISTS idx_product_prices_product ON product_prices(product_id, kind, starts_at)",
                "CREATE INDEX IF NOT EXISTS idx_product_prices_pending ON product_prices(applied_at, starts_at)",
                // The history starts with each product's current price. A product that already has
                // history (a file that met part of this step before) is not given a second first row.
                "INSERT INTO product_prices (product_id, kind, price_minor, starts_at, applied_at, reason)"
                " SELECT p.id, 'retail', p.price_minor, p.created_at, p.created_at,"
                " 'Цена на момент перехода на историю цен'"
                " FROM products p"
                " WHERE NOT EXISTS (SELECT 1 FROM product_prices pp WHERE pp.product_id = p.id)"
                " ORDER BY p.id",
            });
}

}  // namespace kavro
