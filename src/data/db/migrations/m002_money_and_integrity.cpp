/*
 * Schema version 2 moves every rouble amount into whole kopecks in INTEGER *_minor columns. It
 * adds foreign keys and a product name to the stock journal, assigns cash movements to shifts, and
 * gives shifts cash-count columns. Each table is rebuilt by rebuildTable from a new definition, a
 * target column list and a select list over the old rows. The old REAL names survive as virtual
 * generated columns, so price_minor 2999 still reads as price 29.99. Then indexes are created,
 * unique ones only where no duplicates exist, and triggers forbid deleting or rewriting stock
 * movements.
 */
#include "data/db/migrations/m002_money_and_integrity.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/money/money.h"
#include "data/db/migrations/migration_sql_rebuild.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

namespace {

// SQL function kopecks_from_roubles(x): the program's own half-up rounding of x roubles, NULL as 0.
// SQLite's ROUND would take amounts that doubles hold a hair below half a kopeck (0.285 x 100 is
// 28.4999...) down, where every other rouble amount the program reads rounds them up.
constexpr const char* kKopecksFunction = "kopecks_from_roubles";

// SQLite calls it with exactly one argument, as registered, so argv[0] always exists; a NULL
// yields 0 kopecks without reaching Money.
void kopecksFromRoubles(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int64(context, 0);
        return;
    }
    // Read as a double whatever its storage class, so an INTEGER value goes through the same
    // rounding as a REAL one.
    const double roubles = sqlite3_value_double(argv[0]);
    try {
        // Any std::exception from the conversion ends in the catch, so one bad row cannot abort
        // the migration's transaction.
        sqlite3_result_int64(context, Money::fromRubles(roubles).minor());
    } catch (const std::exception&) {
        // No whole kopeck count: saturate as SQLite's own CAST would, so an absurd old amount
        // cannot keep the file from ever being opened again.
        sqlite3_result_int64(context, roubles > 0 ? std::numeric_limits<sqlite3_int64>::max()
                                                  : (roubles < 0 ? std::numeric_limits<sqlite3_int64>::min() : 0));
    }
}

// Keeps kopecks_from_roubles registered on the connection while the tables are rebuilt.
struct KopecksFunctionScope {
    // Registered with one argument, UTF-8 and SQLITE_DETERMINISTIC; a failure throws SqliteError
    // with SQLite's message and extended code, so up() stops before any rebuild starts.
    explicit KopecksFunctionScope(sqlite3* handle) : db(handle) {
        if (sqlite3_create_function(db, kKopecksFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    kopecksFromRoubles, nullptr, nullptr) != SQLITE_OK) {
            throw SqliteError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
        }
    }
    // Registering the same name and argument count with null callbacks removes the function, so it
    // does not outlive the migration on this connection; this also runs when a rebuild throws.
    ~KopecksFunctionScope() {
        sqlite3_create_function(db, kKopecksFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, nullptr,
                                nullptr);
    }
    // Copying is deleted so that only one object ever removes the registration.
    KopecksFunctionScope(const KopecksFunctionScope&) = delete;
    KopecksFunctionScope& operator=(const KopecksFunctionScope&) = delete;
    sqlite3* db;
};

// Roubles of the old REAL column `column`, rounded to whole kopecks.
std::string kopecksOf(const std::string& column) {
    // For "p.price" this gives kopecks_from_roubles(COALESCE(p.price, 0)); the column is pasted in
    // as SQL text, and every caller here passes a fixed column name.
    return std::string(kKopecksFunction) + "(COALESCE(" + column + ", 0))";
}

// kopeckList({"s.paid", "s.change_due"}) yields the two conversions joined by ", " in the order
// given, so they line up with the target columns.
std::string kopeckList(std::initializer_list<const char*> columns) {
    std::string out;
    for (const char* column : columns) {
        if (!out.empty()) out += ", ";
        out += kopecksOf(column);
    }
    return out;
}

// The select list matches the target column list one to one, in order: price and cost land in
// price_minor and cost_minor, and archived is folded to 0 or 1 so the new CHECK holds (archived 5
// becomes 1).
void rebuildProducts(SqliteConnection& db) {
    rebuildTable(
        db,
        {
            "products",
            R"sql(CREATE TABLE products_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    barcode TEXT,
    sku TEXT,
    category TEXT NOT NULL DEFAULT '',
    unit TEXT NOT NULL DEFAULT 'шт',
    price_minor INTEGER NOT NULL DEFAULT 0 CHECK(price_minor >= 0),
    cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0),
    stock REAL NOT NULL DEFAULT 0,
    min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0),
    archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL,
    cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL
))sql",
            "id, name, barcode, sku, category, unit, price_minor, cost_minor, stock, min_stock, archived, created_at",
            "p.id, p.name, p.barcode, p.sku, COALESCE(p.category, ''), COALESCE(p.unit, 'шт'), " +
                kopeckList({"p.price", "p.cost"}) +
                ", COALESCE(p.stock, 0), COALESCE(p.min_stock, 0), "
                "CASE WHEN COALESCE(p.archived, 0) = 0 THEN 0 ELSE 1 END, COALESCE(p.created_at, datetime('now'))",
            "p",
        });
}

// Sales gain foreign keys to employees and shifts that set themselves NULL on delete, and all four
// amounts become kopecks.
void rebuildSales(SqliteConnection& db) {
    rebuildTable(
        db,
        {
            "sales",
            R"sql(CREATE TABLE sales_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    total_minor INTEGER NOT NULL DEFAULT 0,
    cost_total_minor INTEGER NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    paid_minor INTEGER NOT NULL DEFAULT 0,
    change_due_minor INTEGER NOT NULL DEFAULT 0,
    employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL,
    returned_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL,
    cost_total REAL GENERATED ALWAYS AS (cost_total_minor / 100.0) VIRTUAL,
    paid REAL GENERATED ALWAYS AS (paid_minor / 100.0) VIRTUAL,
    change_due REAL GENERATED ALWAYS AS (change_due_minor / 100.0) VIRTUAL
))sql",
            "id, total_minor, cost_total_minor, payment_method, paid_minor, change_due_minor, employee_id, shift_id, "
            "returned_at, created_at",
            "s.id, " + kopeckList({"s.total", "s.cost_total"}) + ", COALESCE(s.payment_method, 'cash'), " +
                kopeckList({"s.paid", "s.change_due"}) +
                ", s.employee_id, s.shift_id, s.returned_at, COALESCE(s.created_at, datetime('now'))",
            "s",
        });
}

// A NULL qty becomes 0 to satisfy the new NOT NULL on the column.
void rebuildSaleItems(SqliteConnection& db) {
    rebuildTable(
        db, {
                "sale_items",
                R"sql(CREATE TABLE sale_items_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    price_minor INTEGER NOT NULL DEFAULT 0,
    cost_minor INTEGER NOT NULL DEFAULT 0,
    qty REAL NOT NULL,
    price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL,
    cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL
))sql",
                "id, sale_id, product_id, name, price_minor, cost_minor, qty",
                "i.id, i.sale_id, i.product_id, i.name, " + kopeckList({"i.price", "i.cost"}) + ", COALESCE(i.qty, 0)",
                "i",
            });
}

// A status of 'done', 'posted' or NULL becomes 'posted' and any other status is kept; the column's
// default also changes from 'done' to 'posted'.
void rebuildDocuments(SqliteConnection& db) {
    rebuildTable(
        db, {
                "documents",
                R"sql(CREATE TABLE documents_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL,
    note TEXT NOT NULL DEFAULT '',
    total_minor INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'posted',
    supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL
))sql",
                "id, type, note, total_minor, status, supplier_id, created_at",
                "d.id, d.type, COALESCE(d.note, ''), " + kopecksOf("d.total") +
                    ", CASE WHEN COALESCE(d.status, 'done') IN ('done', 'posted') THEN 'posted' ELSE d.status END, "
                    "d.supplier_id, COALESCE(d.created_at, datetime('now'))",
                "d",
            });
}

// Same pattern as sale items, with cost before price in both lists to match the new column order.
void rebuildDocumentItems(SqliteConnection& db) {
    rebuildTable(
        db, {
                "document_items",
                R"sql(CREATE TABLE document_items_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    qty REAL NOT NULL,
    cost_minor INTEGER NOT NULL DEFAULT 0,
    price_minor INTEGER NOT NULL DEFAULT 0,
    cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL,
    price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL
))sql",
                "id, document_id, product_id, name, qty, cost_minor, price_minor",
                "i.id, i.document_id, i.product_id, i.name, COALESCE(i.qty, 0), " + kopeckList({"i.cost", "i.price"}),
                "i",
            });
}

// Each movement gets its product's current name, or an empty name when the product no longer
// exists. product_id loses NOT NULL and gains ON DELETE RESTRICT, so a product with movements
// cannot be deleted while foreign keys are on.
void rebuildStockMovements(SqliteConnection& db) {
    rebuildTable(
        db, {
                "stock_movements",
                R"sql(CREATE TABLE stock_movements_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER REFERENCES products(id) ON DELETE RESTRICT,
    product_name TEXT NOT NULL DEFAULT '',
    type TEXT NOT NULL,
    qty REAL NOT NULL,
    reason TEXT NOT NULL DEFAULT '',
    ref_type TEXT NOT NULL DEFAULT '',
    ref_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql",
                "id, product_id, product_name, type, qty, reason, ref_type, ref_id, created_at",
                "m.id, m.product_id, COALESCE((SELECT p.name FROM products p WHERE p.id = m.product_id), ''), m.type, "
                "COALESCE(m.qty, 0), COALESCE(m.reason, ''), COALESCE(m.ref_type, ''), m.ref_id, "
                "COALESCE(m.created_at, datetime('now'))",
                "m",
            });
}

// Example: employee 3 has shift 5 from 09:00 to 18:00 and shift 7 opened at 12:00 and still open.
// A movement at 13:00 matches both and gets 7, the higher id. A movement with no employee or no
// matching shift gets NULL; times are compared as stored text.
void rebuildCashMovements(SqliteConnection& db) {
    // A movement belongs to the newest shift of its employee that was open at the time.
    rebuildTable(
        db, {
                "cash_movements",
                R"sql(CREATE TABLE cash_movements_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL,
    amount_minor INTEGER NOT NULL DEFAULT 0,
    note TEXT NOT NULL DEFAULT '',
    employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL,
    ref_type TEXT NOT NULL DEFAULT '',
    ref_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL
))sql",
                "id, type, amount_minor, note, employee_id, shift_id, ref_type, ref_id, created_at",
                "c.id, c.type, " + kopecksOf("c.amount") +
                    ", COALESCE(c.note, ''), c.employee_id, "
                    "(SELECT s.id FROM shifts s WHERE s.employee_id = c.employee_id AND s.opened_at <= c.created_at "
                    "AND (s.closed_at IS NULL OR s.closed_at >= c.created_at) ORDER BY s.id DESC LIMIT 1), "
                    "COALESCE(c.ref_type, ''), c.ref_id, COALESCE(c.created_at, datetime('now'))",
                "c",
            });
}

// Only the four old columns are copied, so the new cash columns start at their defaults:
// opening_cash_minor 0, comment empty, the rest NULL.
void rebuildShifts(SqliteConnection& db) {
    rebuildTable(db, {
                         "shifts",
                         R"sql(CREATE TABLE shifts_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE RESTRICT,
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    opening_cash_minor INTEGER NOT NULL DEFAULT 0,
    counted_cash_minor INTEGER,
    expected_cash_minor INTEGER,
    difference_minor INTEGER,
    comment TEXT NOT NULL DEFAULT '',
    closed_by INTEGER REFERENCES employees(id) ON DELETE SET NULL
))sql",
                         "id, employee_id, opened_at, closed_at",
                         "s.id, s.employee_id, s.opened_at, s.closed_at",
                         "s",
                     });
}

// All use IF NOT EXISTS, so an index that already exists is left as it is.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)",
    "CREATE INDEX IF NOT EXISTS idx_products_name ON products(name)",
    "CREATE INDEX IF NOT EXISTS idx_sales_created ON sales(created_at)",
    "CREATE INDEX IF NOT EXISTS idx_sales_shift ON sales(shift_id)",
    "CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items(sale_id)",
    "CREATE INDEX IF NOT EXISTS idx_sale_items_product ON sale_items(product_id)",
    "CREATE INDEX IF NOT EXISTS idx_documents_created ON documents(created_at)",
    "CREATE INDEX IF NOT EXISTS idx_document_items_document ON document_items(document_id)",
    "CREATE INDEX IF NOT EXISTS idx_document_items_product ON document_items(product_id)",
    "CREATE INDEX IF NOT EXISTS idx_stock_movements_product ON stock_movements(product_id, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_stock_movements_created ON stock_movements(created_at)",
    "CREATE INDEX IF NOT EXISTS idx_cash_movements_created ON cash_movements(created_at)",
    "CREATE INDEX IF NOT EXISTS idx_cash_movements_shift ON cash_movements(shift_id)",
    "CREATE INDEX IF NOT EXISTS idx_shifts_employee ON shifts(employee_id, closed_at)",
};

// A unique index where the data allows it; otherwise one integrity issue per duplicated value.
struct UniqueRule {
    // details reads the two columns by these names.
    const char* duplicatesQuery;  // yields `value` and `count`
    const char* createIndex;
    // Stored as integrity_issues.kind, once per duplicated value.
    const char* kind;
    // A plain function pointer; the captureless lambdas below convert to it.
    std::string (*details)(const SqlRow& duplicate);
};

// Each duplicates query uses the same filter as its partial index: non-empty barcodes, and only
// employees not archived. An empty result therefore means the index can be built.
const UniqueRule kUniqueRules[] = {
    {"SELECT barcode AS value, COUNT(*) AS count FROM products WHERE barcode IS NOT NULL AND barcode <> '' "
     "GROUP BY barcode HAVING COUNT(*) > 1",
     "CREATE UNIQUE INDEX IF NOT EXISTS idx_products_barcode_unique ON products(barcode) "
     "WHERE barcode IS NOT NULL AND barcode <> ''",
     "duplicate_barcode",
     [](const SqlRow& d) {
         return "Штрихкод " + d["value"].text() + " используется у " + d["count"].text() + " товаров";
     }},
    // The text never names the PIN itself.
    {"SELECT pin AS value, COUNT(*) AS count FROM employees WHERE archived = 0 GROUP BY pin HAVING COUNT(*) > 1",
     "CREATE UNIQUE INDEX IF NOT EXISTS idx_employees_pin_unique ON employees(pin) WHERE archived = 0", "duplicate_pin",
     [](const SqlRow& d) { return "Одинаковый PIN у " + d["count"].text() + " сотрудников"; }},
};

// Example: a barcode shared by 3 products yields one duplicate_barcode row reporting 3 and no
// index. With no duplicates the index is created and nothing is recorded.
void uniqueIndexOrIssue(SqliteConnection& db, const UniqueRule& rule) {
    const auto duplicates = db.query(rule.duplicatesQuery);
    if (duplicates.empty()) {
        db.exec(rule.createIndex);
        return;
    }
    for (const auto& duplicate : duplicates) {
        db.execute("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)", {rule.kind, rule.details(duplicate)});
    }
}

}  // namespace

// A fixed text rather than the SQL itself, so editing the statements leaves the stored fingerprint
// matching; only changing this text would report version 2 as changed.
std::string M002MoneyAndIntegrity::fingerprint() const {
    return fingerprintOf("m002:money_minor+foreign_keys+stock_movement_triggers+integrity_issues+shift_cash");
}

void M002MoneyAndIntegrity::up(SqliteConnection& db) const {
    // Created first because uniqueIndexOrIssue writes into it.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS integrity_issues (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL,
    details TEXT NOT NULL DEFAULT '',
    detected_at TEXT NOT NULL DEFAULT (datetime('now')),
    resolved_at TEXT
))sql");

    // Lives until up() returns or throws, covering every rebuild below.
    const KopecksFunctionScope kopecks(db.handle());
    // Products go first: the stock journal takes the product names from the rebuilt table.
    rebuildProducts(db);
    rebuildSales(db);
    rebuildSaleItems(db);
    rebuildDocuments(db);
    rebuildDocumentItems(db);
    rebuildStockMovements(db);
    rebuildCashMovements(db);
    rebuildShifts(db);

    // Indexes come after all rebuilds, so they are built on the final tables.
    for (const char* index : kIndexes) db.exec(index);
    for (const auto& rule : kUniqueRules) uniqueIndexOrIssue(db, rule);

    // Any DELETE on stock_movements aborts the statement with an error message.
    db.exec(
        "CREATE TRIGGER IF NOT EXISTS stock_movements_no_delete BEFORE DELETE ON stock_movements "
        "BEGIN SELECT RAISE(ABORT, 'Движения товара удалять нельзя'); END");
    // Only changes to qty, type, ref_type, ref_id and created_at are refused; product_id,
    // product_name and reason can still be updated.
    db.exec(
        "CREATE TRIGGER IF NOT EXISTS stock_movements_no_edit "
        "BEFORE UPDATE OF qty, type, ref_type, ref_id, created_at ON stock_movements "
        "BEGIN SELECT RAISE(ABORT, 'Движения товара изменять нельзя'); END");
}

}  // namespace kavro
