/*
 * Moves the database to schema version 5. It adds returned_qty to sale lines, creates return
 * header and return line tables with their indexes, then turns every whole-receipt return recorded
 * on sales into rows of the new tables. The tables and the column are made first because the
 * import writes to all three.
 */
#include "data/db/migrations/m005_partial_returns.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Before partial returns a receipt could only be returned whole, marked by sales.returned_at.
// Each such receipt becomes one return of all its lines; receipts that already have a return are
// skipped, so the step can run again without doubling.
void importWholeReceiptReturns(SqliteConnection& db) {
    const auto sales = db.query("SELECT * FROM sales WHERE returned_at IS NOT NULL");
    for (const auto& sale : sales) {
        const SqlValue saleId = sale["id"];
        // Any existing return row for the sale means it was imported already, so the sale is left
        // alone.
        if (!db.scalar("SELECT 1 FROM sale_returns WHERE sale_id = ? LIMIT 1", {saleId}).isNull()) continue;
        db.execute(
            "INSERT INTO sale_returns (sale_id, total_minor, cost_total_minor, payment_method, reason, "
            "employee_id, shift_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {saleId, sale["total_minor"], sale["cost_total_minor"], sale["payment_method"], "Возврат чека целиком",
             sale["employee_id"], sale["shift_id"], sale["returned_at"]});
        // Read right after the header insert, before the line inserts change the last inserted
        // rowid.
        const SqlValue returnId = db.lastInsertRowid();
        for (const auto& line : db.query("SELECT * FROM sale_items WHERE sale_id = ?", {saleId})) {
            // Each line is copied as returned in full; the qty > 0 check on sale_return_items
            // rejects a line whose qty is zero or below.
            db.execute(
                "INSERT INTO sale_return_items (return_id, sale_item_id, product_id, name, qty, price_minor, "
                "cost_minor) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {returnId, line["id"], line["product_id"], line["name"], line["qty"], line["price_minor"],
                 line["cost_minor"]});
            // Marks the line fully returned. A receipt of three lines gives one sale_returns row,
            // three sale_return_items rows and three lines with returned_qty equal to qty.
            db.execute("UPDATE sale_items SET returned_qty = qty WHERE id = ?", {line["id"]});
        }
    }
}

}  // namespace

std::string M005PartialReturns::fingerprint() const {
    return fingerprintOf("m005:sale_returns+sale_return_items+returned_qty");
}

void M005PartialReturns::up(SqliteConnection& db) const {
    addColumnIfMissing(db, "sale_items", "returned_qty", "REAL NOT NULL DEFAULT 0");

    // total is computed on read from total_minor, so 12345 reads as 123.45. Because sale_id is
    // RESTRICT, a sale with returns cannot be deleted.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS sale_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE RESTRICT,
    number TEXT NOT NULL DEFAULT '',
    total_minor INTEGER NOT NULL DEFAULT 0,
    cost_total_minor INTEGER NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    reason TEXT NOT NULL DEFAULT '',
    employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL
))sql");
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS sale_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL REFERENCES sale_returns(id) ON DELETE CASCADE,
    sale_item_id INTEGER REFERENCES sale_items(id) ON DELETE SET NULL,
    product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    qty REAL NOT NULL CHECK(qty > 0),
    price_minor INTEGER NOT NULL DEFAULT 0,
    cost_minor INTEGER NOT NULL DEFAULT 0
))sql");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sale_returns_sale ON sale_returns(sale_id)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sale_returns_created ON sale_returns(created_at)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sale_return_items_return ON sale_return_items(return_id)");

    importWholeReceiptReturns(db);
}

}  // namespace kavro
