/*
 * Builds SQLite files in the shapes older releases left on disk and brings them forward with the
 * real migrations. Two SQL scripts describe the release 1.3.0 file, one with its tables and one
 * with its rows. A third script describes the narrower file of an earlier release.
 * makeVersion0Database and makeEarliestVersion0Database each write their scripts inside one
 * BEGIN/COMMIT. upgradeTo trims a copy of the migration registry to the versions at or below a
 * target and hands it to MigrationRunner, so tests go through the same runner the program uses.
 * makeDatabaseAtVersion chains the two: it writes the 1.3.0 file, then reopens it and upgrades it.
 */
#include "data/db/migrations/legacy_fixtures.h"

#include <algorithm>

#include "data/db/migration_registry.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite_connection.h"

namespace kavro::test {

namespace {

// The tables of release 1.3.0 as that release wrote them.
constexpr const char* kRelease130Tables = R"sql(
CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, barcode TEXT, sku TEXT,
  category TEXT DEFAULT '', unit TEXT DEFAULT 'шт', price REAL NOT NULL DEFAULT 0 CHECK(price >= 0),
  cost REAL NOT NULL DEFAULT 0 CHECK(cost >= 0), stock REAL NOT NULL DEFAULT 0,
  min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0), archived INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE INDEX idx_products_barcode ON products(barcode);
CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL NOT NULL DEFAULT 0,
  cost_total REAL NOT NULL DEFAULT 0, payment_method TEXT NOT NULL DEFAULT 'cash', paid REAL NOT NULL DEFAULT 0,
  change_due REAL NOT NULL DEFAULT 0, employee_id INTEGER, shift_id INTEGER, returned_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE, product_id INTEGER, name TEXT NOT NULL,
  price REAL NOT NULL, cost REAL NOT NULL DEFAULT 0, qty REAL NOT NULL);
CREATE TABLE suppliers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT DEFAULT '',
  note TEXT DEFAULT '', archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, note TEXT DEFAULT '',
  total REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'done', supplier_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE document_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
  document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE, product_id INTEGER,
  name TEXT NOT NULL, qty REAL NOT NULL, cost REAL NOT NULL DEFAULT 0, price REAL NOT NULL DEFAULT 0);
CREATE TABLE employees (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, pin TEXT NOT NULL,
  role TEXT NOT NULL DEFAULT 'cashier', permissions TEXT NOT NULL DEFAULT 'sell',
  archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE shifts (id INTEGER PRIMARY KEY AUTOINCREMENT, employee_id INTEGER NOT NULL,
  opened_at TEXT NOT NULL DEFAULT (datetime('now')), closed_at TEXT);
CREATE TABLE cash_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, amount REAL NOT NULL,
  note TEXT DEFAULT '', employee_id INTEGER, ref_type TEXT DEFAULT '', ref_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE stock_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL,
  type TEXT NOT NULL, qty REAL NOT NULL, reason TEXT DEFAULT '', ref_type TEXT DEFAULT '', ref_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL DEFAULT '');
)sql";

// Every odd row here is something a later migration must cope with. Product 1 has NULL category
// and unit. Barcodes 4600001 and 4600002 are each shared by two products. One barcode is empty and
// one is NULL, stock is negative, and archived holds 5 instead of a flag. PIN 2222 is on three
// active cashiers. Notes and ref_types are NULL in places. Amounts like 12.345 fall on half a
// kopeck. Stock movement 3 points at product 99, which has no row; this schema gives
// stock_movements.product_id no REFERENCES clause, so the insert succeeds.
constexpr const char* kRelease130Rows = R"sql(
INSERT INTO employees (id, name, pin, role, permissions, archived) VALUES
  (1, 'Администратор', '1111', 'admin', 'all', 0),
  (2, 'Анна', '2222', 'cashier', 'sell', 0),
  (3, 'Борис', '2222', 'cashier', 'sell', 0),
  (4, 'Вера', '2222', 'cashier', 'sell', 0),
  (5, 'Глеб', '1111', 'cashier', 'sell', 1);
INSERT INTO products (id, name, barcode, sku, category, unit, price, cost, stock, min_stock, archived, created_at)
VALUES
  (1, 'Молоко', '4600001', 'M-1', NULL, NULL, 12.345, 8.5, 10, 2, 0, '2024-01-10 09:00:00'),
  (2, 'Кефир', '4600001', NULL, 'Молочные', 'шт', 67.65, 50, 0, 0, 0, '2024-01-11 09:00:00'),
  (3, 'Сыр старый', '4600002', NULL, 'Сыры', 'кг', 350, 200, -1, 0, 5, '2024-01-12 09:00:00'),
  (4, 'Сыр', '4600002', NULL, 'Сыры', 'кг', 400, 250, 2.5, 1, 0, '2024-01-13 09:00:00'),
  (5, 'Соль', '', NULL, '', 'шт', 20, 12, 3, 0, 0, '2024-01-14 09:00:00'),
  (6, 'Чай', '', NULL, '', 'шт', 150, 90, 0, 0, 0, '2024-01-15 09:00:00'),
  (7, 'Сахар', NULL, NULL, '', 'кг', 60.5, 41.25, 4, 0, 0, '2024-01-16 09:00:00');
INSERT INTO shifts (id, employee_id, opened_at, closed_at) VALUES
  (5, 2, '2024-03-01 08:00:00', '2024-03-01 20:00:00'),
  (7, 2, '2024-03-02 08:00:00', NULL),
  (8, 1, '2024-03-02 07:00:00', NULL);
INSERT INTO sales (id, total, cost_total, payment_method, paid, change_due, employee_id, shift_id, returned_at,
                   created_at) VALUES
  (1, 92.34, 67, 'cash', 100, 7.66, 2, 5, NULL, '2024-03-01 10:00:00'),
  (2, 400, 250, 'card', 400, 0, 2, 7, '2024-03-02 12:00:00', '2024-03-02 11:00:00'),
  (3, 20, 12, 'cash', 20, 0, 2, 7, NULL, '2024-03-02 11:30:00');
INSERT INTO sale_items (id, sale_id, product_id, name, price, cost, qty) VALUES
  (1, 1, 1, 'Молоко', 12.345, 8.5, 2),
  (2, 1, 2, 'Кефир', 67.65, 50, 1),
  (3, 2, 4, 'Сыр', 400, 250, 1);
DELETE FROM sales WHERE id = 3;
INSERT INTO cash_movements (id, type, amount, note, employee_id, ref_type, ref_id, created_at) VALUES
  (1, 'sale', 92.34, '', 2, 'sale', 1, '2024-03-01 10:00:00'),
  (2, 'withdrawal', -500.5, NULL, 2, NULL, NULL, '2024-03-01 22:00:00'),
  (3, 'sale', 400, '', 2, 'sale', 2, '2024-03-02 11:00:00'),
  (4, 'deposit', 1000, 'Размен', NULL, '', NULL, '2024-03-02 07:30:00'),
  (5, 'refund', -400, '', 2, 'sale', 2, '2024-03-02 12:00:00');
INSERT INTO stock_movements (id, product_id, type, qty, reason, ref_type, ref_id, created_at) VALUES
  (1, 1, 'sale', -2, 'Продажа', 'sale', 1, '2024-03-01 10:00:00'),
  (2, 2, 'receipt', 10, NULL, NULL, NULL, '2024-02-28 09:00:00'),
  (3, 99, 'adjust', 1, '', '', NULL, '2024-02-01 09:00:00');
INSERT INTO suppliers (id, name, phone, note) VALUES (1, 'ООО Молочный двор', NULL, 'Поставка по вторникам');
INSERT INTO documents (id, type, note, total, status, supplier_id, created_at) VALUES
  (1, 'receipt', NULL, 1500.5, 'done', 1, '2024-02-28 09:00:00'),
  (2, 'writeoff', 'Брак', 35, 'draft', NULL, '2024-03-01 18:00:00'),
  (3, 'receipt', '', 120, 'posted', NULL, '2024-03-02 09:00:00'),
  (4, 'inventory', '', 0, 'cancelled', NULL, '2024-03-02 19:00:00');
INSERT INTO document_items (id, document_id, product_id, name, qty, cost, price) VALUES
  (1, 1, 1, 'Молоко', 100, 8.5, 12.345),
  (2, 2, 3, 'Сыр старый', 1, 200, 350);
INSERT INTO settings (key, value) VALUES ('shop_name', 'Продукты у дома');
)sql";

// Before 1.3.0 receipts had no cashier, shift or return mark, documents no supplier, employees no
// permissions, and there were no suppliers.
constexpr const char* kEarliestFile = R"sql(
CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, barcode TEXT, sku TEXT,
  category TEXT DEFAULT '', unit TEXT DEFAULT 'шт', price REAL NOT NULL DEFAULT 0 CHECK(price >= 0),
  cost REAL NOT NULL DEFAULT 0 CHECK(cost >= 0), stock REAL NOT NULL DEFAULT 0,
  min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0), archived INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE INDEX idx_products_barcode ON products(barcode);
CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL NOT NULL DEFAULT 0,
  cost_total REAL NOT NULL DEFAULT 0, payment_method TEXT NOT NULL DEFAULT 'cash', paid REAL NOT NULL DEFAULT 0,
  change_due REAL NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE, product_id INTEGER, name TEXT NOT NULL,
  price REAL NOT NULL, cost REAL NOT NULL DEFAULT 0, qty REAL NOT NULL);
CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, note TEXT DEFAULT '',
  total REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'done',
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE document_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
  document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE, product_id INTEGER,
  name TEXT NOT NULL, qty REAL NOT NULL, cost REAL NOT NULL DEFAULT 0, price REAL NOT NULL DEFAULT 0);
CREATE TABLE employees (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, pin TEXT NOT NULL,
  role TEXT NOT NULL DEFAULT 'cashier', archived INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE shifts (id INTEGER PRIMARY KEY AUTOINCREMENT, employee_id INTEGER NOT NULL,
  opened_at TEXT NOT NULL DEFAULT (datetime('now')), closed_at TEXT);
CREATE TABLE cash_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, amount REAL NOT NULL,
  note TEXT DEFAULT '', employee_id INTEGER, ref_type TEXT DEFAULT '', ref_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE stock_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL,
  type TEXT NOT NULL, qty REAL NOT NULL, reason TEXT DEFAULT '', ref_type TEXT DEFAULT '', ref_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL DEFAULT '');
INSERT INTO employees (id, name, pin, role) VALUES (1, 'Администратор', '1111', 'admin');
INSERT INTO products (id, name, barcode, price, cost, stock, created_at)
  VALUES (1, 'Хлеб', '4601111', 45.9, 30, 5, '2023-11-01 08:00:00');
INSERT INTO sales (id, total, cost_total, payment_method, paid, change_due, created_at)
  VALUES (1, 45.9, 30, 'cash', 50, 4.1, '2023-11-02 10:00:00');
INSERT INTO sale_items (id, sale_id, product_id, name, price, cost, qty) VALUES (1, 1, 1, 'Хлеб', 45.9, 30, 1);
INSERT INTO documents (id, type, total, created_at) VALUES (1, 'receipt', 459, '2023-11-01 08:00:00');
)sql";

}  // namespace

void makeVersion0Database(const std::string& path) {
    SqliteConnection db(path);
    // Both scripts run between one BEGIN and COMMIT, so the tables and rows are written as one
    // transaction rather than one per statement.
    db.exec("BEGIN");
    db.exec(kRelease130Tables);
    db.exec(kRelease130Rows);
    db.exec("COMMIT");
}

// Same pattern as makeVersion0Database, but with the single script that creates the narrower
// tables and inserts their few rows together.
void makeEarliestVersion0Database(const std::string& path) {
    SqliteConnection db(path);
    db.exec("BEGIN");
    db.exec(kEarliestFile);
    db.exec("COMMIT");
}

// The registry is copied, so erasing from it leaves the registry itself unchanged.
void upgradeTo(SqliteConnection& db, int version) {
    MigrationList migrations = migrationRegistry();
    // Erase-remove drops every migration whose version is above the target and keeps the others in
    // registry order. For version 2 only migrations 1 and 2 are kept. Which of those actually
    // apply to the file is left to the runner.
    migrations.erase(std::remove_if(migrations.begin(), migrations.end(),
                                    [version](const auto& m) { return m->version() > version; }),
                     migrations.end());
    // The int callback does nothing. run() is called at once on the temporary runner, which uses
    // the trimmed list and the caller's connection.
    MigrationRunner(
        db, [](int) {}, std::move(migrations))
        .run();
}

// The connection inside makeVersion0Database is a local of that function and is destroyed when it
// returns, before this function opens its own connection on the same path.
void makeDatabaseAtVersion(const std::string& path, int version) {
    makeVersion0Database(path);
    SqliteConnection db(path);
    upgradeTo(db, version);
}

}  // namespace kavro::test
