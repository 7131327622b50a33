/*
 * Defines schema version 1 as a fixed list of CREATE TABLE IF NOT EXISTS statements for the base
 * tables, a fingerprint taken from that list, and an up() that runs them on new files and on older
 * unversioned files alike. Tables that exist are left as they are and then get the columns older
 * files lack. After that a partial unique barcode index is attempted. A failure of that index is
 * tolerated, so duplicate barcodes do not block the upgrade; the next migration turns them into
 * integrity issues.
 */
#include "data/db/migrations/m001_baseline.h"

#include <string>
#include <vector>

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

namespace {

// The tables of release 1.3.0, the last one before versioning. The texts are part of the
// fingerprint: never edit them.
const std::vector<std::string>& baselineStatements() {
    // A function-local static, built once on first use and shared read-only by fingerprint() and
    // up().
    static const std::vector<std::string> statements = {
        R"sql(CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    barcode TEXT,
    sku TEXT,
    category TEXT DEFAULT '',
    unit TEXT DEFAULT 'шт',
    price REAL NOT NULL DEFAULT 0 CHECK(price >= 0),
    cost REAL NOT NULL DEFAULT 0 CHECK(cost >= 0),
    stock REAL NOT NULL DEFAULT 0,
    min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0),
    archived INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode))sql",
        R"sql(CREATE TABLE IF NOT EXISTS sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    total REAL NOT NULL DEFAULT 0,
    cost_total REAL NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    paid REAL NOT NULL DEFAULT 0,
    change_due REAL NOT NULL DEFAULT 0,
    employee_id INTEGER,
    shift_id INTEGER,
    returned_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    product_id INTEGER,
    name TEXT NOT NULL,
    price REAL NOT NULL,
    cost REAL NOT NULL DEFAULT 0,
    qty REAL NOT NULL
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS suppliers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT DEFAULT '',
    note TEXT DEFAULT '',
    archived INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL,
    note TEXT DEFAULT '',
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'done',
    supplier_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS document_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    product_id INTEGER,
    name TEXT NOT NULL,
    qty REAL NOT NULL,
    cost REAL NOT NULL DEFAULT 0,
    price REAL NOT NULL DEFAULT 0
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS employees (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    pin TEXT NOT NULL,
    role TEXT NOT NULL DEFAULT 'cashier',
    permissions TEXT NOT NULL DEFAULT 'sell',
    archived INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL,
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS cash_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL,
    amount REAL NOT NULL,
    note TEXT DEFAULT '',
    employee_id INTEGER,
    ref_type TEXT DEFAULT '',
    ref_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS stock_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL,
    type TEXT NOT NULL,
    qty REAL NOT NULL,
    reason TEXT DEFAULT '',
    ref_type TEXT DEFAULT '',
    ref_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
        R"sql(CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL DEFAULT ''
))sql",
    };
    return statements;
}

}  // namespace

// Joined with a bare ";", not the ";\n" of SqlMigration, so the result depends on exactly these
// texts and this separator; altering either would report version 1 as changed on every file that
// has it.
std::string M001Baseline::fingerprint() const {
    std::string joined;
    for (const auto& statement : baselineStatements()) {
        if (!joined.empty()) joined += ";";
        joined += statement;
    }
    return fingerprintOf(joined);
}

void M001Baseline::up(SqliteConnection& db) const {
    // CREATE TABLE IF NOT EXISTS does nothing for a table that exists, even one with fewer
    // columns, which is why the column checks below follow.
    for (const auto& statement : baselineStatements()) db.exec(statement);

    // Files of releases before 1.3.0 lack these columns.
    addColumnIfMissing(db, "sales", "employee_id", "INTEGER");
    addColumnIfMissing(db, "sales", "shift_id", "INTEGER");
    addColumnIfMissing(db, "sales", "returned_at", "TEXT");
    addColumnIfMissing(db, "documents", "supplier_id", "INTEGER");
    addColumnIfMissing(db, "employees", "permissions", "TEXT NOT NULL DEFAULT 'sell'");

    // Shared barcodes make SQLite refuse the index; migration 2 records them as integrity issues.
    const bool inTransaction = !db.autocommit();
    // Outside a transaction every SqliteError here is passed over; inside one, a failure that
    // leaves the transaction open, such as a duplicate barcode, is passed over too.
    try {
        // The index covers only non-empty barcodes, so any number of products may have a NULL or
        // empty barcode without conflict.
        db.exec(
            "CREATE UNIQUE INDEX IF NOT EXISTS idx_products_barcode_unique ON products(barcode) "
            "WHERE barcode IS NOT NULL AND barcode <> ''");
    } catch (const SqliteError&) {
        // An error that made SQLite roll the whole transaction back (disk full, I/O) cannot be
        // passed over: the statements before it are gone.
        if (inTransaction && db.autocommit()) throw;
    }
}

}  // namespace kavro
