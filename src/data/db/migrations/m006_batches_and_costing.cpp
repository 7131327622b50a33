/*
 * Moves the schema to version 6. It adds costing fields to products and creates stock batch and
 * batch consumption tables with their indexes. It then seeds one opening batch per stocked
 * product, copies each product's plain cost into its average cost, and sets the costing method
 * setting when it is absent.
 */
#include "data/db/migrations/m006_batches_and_costing.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M006BatchesAndCosting::fingerprint() const {
    return fingerprintOf("m006:stock_batches+avg_cost+batch_consumption");
}

void M006BatchesAndCosting::up(SqliteConnection& db) const {
    // avg_cost_minor and track_batches default to 0, so existing products get values;
    // shelf_life_days stays NULL.
    addColumnIfMissing(db, "products", "avg_cost_minor", "INTEGER NOT NULL DEFAULT 0");
    addColumnIfMissing(db, "products", "track_batches", "INTEGER NOT NULL DEFAULT 0");
    addColumnIfMissing(db, "products", "shelf_life_days", "INTEGER");

    // First form: a batch cannot outlive its product here; the batch history migration relaxes that.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS stock_batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,
    received_at TEXT NOT NULL DEFAULT (datetime('now')),
    cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0),
    qty REAL NOT NULL,
    qty_left REAL NOT NULL,
    expires_at TEXT,
    batch_number TEXT NOT NULL DEFAULT '',
    series TEXT NOT NULL DEFAULT '',
    vat_rate REAL NOT NULL DEFAULT 0,
    vat_minor INTEGER NOT NULL DEFAULT 0,
    supplier_document TEXT NOT NULL DEFAULT '',
    cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL
))sql");
    // Each row holds a qty and cost against one batch, tagged by a ref_type and ref_id pair.
    // Because batch_id is RESTRICT, a batch with such rows cannot be deleted.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS stock_batch_consumption (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    batch_id INTEGER NOT NULL REFERENCES stock_batches(id) ON DELETE RESTRICT,
    product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
    ref_type TEXT NOT NULL DEFAULT '',
    ref_id INTEGER,
    qty REAL NOT NULL,
    cost_minor INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))sql");
    db.exec("CREATE INDEX IF NOT EXISTS idx_batches_product ON stock_batches(product_id, received_at)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_batches_open ON stock_batches(product_id, qty_left)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_batches_expiry ON stock_batches(expires_at)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_consumption_ref ON stock_batch_consumption(ref_type, ref_id)");

    // The stock on hand becomes one opening batch per product, received when the product was created.
    db.exec(
        "INSERT INTO stock_batches (product_id, received_at, cost_minor, qty, qty_left, batch_number) "
        "SELECT id, created_at, cost_minor, stock, stock, 'Начальный остаток' FROM products WHERE stock > 0");
    // Runs after the batch insert. For example, a product with stock 5 and cost_minor 1200 got a
    // batch of qty 5, qty_left 5 and cost 12.00, and now gets avg_cost_minor 1200. Products with
    // stock 0 or below get no batch.
    db.exec("UPDATE products SET avg_cost_minor = cost_minor");
    // INSERT OR IGNORE leaves an existing costing_method value untouched.
    db.exec("INSERT OR IGNORE INTO settings (key, value) VALUES ('costing_method', 'average')");
}

}  // namespace kavro
