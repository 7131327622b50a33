/*
 * Moves the schema to version 9 by rebuilding stock_batches and stock_batch_consumption so that
 * deleting a product or a batch leaves their history behind through SET NULL links. It also
 * records each batch's product name beside its id. Each rebuild goes through rebuildTable with the
 * source table, the new table definition, the target column list, a select list and the source
 * alias, and the indexes are made again afterwards.
 */
#include "data/db/migrations/m009_batch_history.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/migrations/migration_sql_rebuild.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

// Only the tag string feeds fingerprintOf.
std::string M009BatchHistory::fingerprint() const {
    return fingerprintOf("m009:stock_batches.product_id_nullable+product_name");
}

// The column lists leave out cost because SQLite accepts no values for a generated column, and
// copying id keeps the batch ids that consumption rows point at. product_name comes from the
// matching product, or '' when there is none, so a batch of product 7 named Milk keeps Milk after
// product 7 is deleted and its product_id becomes NULL.
void M009BatchHistory::up(SqliteConnection& db) const {
    // SQLite cannot relax a NOT NULL or change a foreign key in place, hence the rebuilds.
    // warehouse_id of the batches comes with the warehouses in migration 10.
    rebuildTable(db,
                 {
                     "stock_batches",
                     "CREATE TABLE stock_batches_new ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,"
                     " product_name TEXT NOT NULL DEFAULT '',"
                     " document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,"
                     " supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,"
                     " received_at TEXT NOT NULL DEFAULT (datetime('now')),"
                     " cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0),"
                     " qty REAL NOT NULL,"
                     " qty_left REAL NOT NULL,"
                     " expires_at TEXT,"
                     " batch_number TEXT NOT NULL DEFAULT '',"
                     " series TEXT NOT NULL DEFAULT '',"
                     " vat_rate REAL NOT NULL DEFAULT 0,"
                     " vat_minor INTEGER NOT NULL DEFAULT 0,"
                     " supplier_document TEXT NOT NULL DEFAULT '',"
                     " cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL)",
                     "id, product_id, product_name, document_id, supplier_id, received_at, cost_minor, qty, qty_left,"
                     " expires_at, batch_number, series, vat_rate, vat_minor, supplier_document",
                     "b.id, b.product_id, COALESCE((SELECT p.name FROM products p WHERE p.id = b.product_id), ''),"
                     " b.document_id, b.supplier_id, b.received_at, b.cost_minor, b.qty, b.qty_left, b.expires_at,"
                     " b.batch_number, b.series, b.vat_rate, b.vat_minor, b.supplier_document",
                     "b",
                 });

    // Rebuilt after stock_batches. batch_id becomes nullable with SET NULL, so deleting a batch
    // keeps its consumption rows, and ids are copied as they stand.
    rebuildTable(db, {
                         "stock_batch_consumption",
                         "CREATE TABLE stock_batch_consumption_new ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " batch_id INTEGER REFERENCES stock_batches(id) ON DELETE SET NULL,"
                         " product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,"
                         " ref_type TEXT NOT NULL DEFAULT '',"
                         " ref_id INTEGER,"
                         " qty REAL NOT NULL,"
                         " cost_minor INTEGER NOT NULL DEFAULT 0,"
                         " created_at TEXT NOT NULL DEFAULT (datetime('now')))",
                         "id, batch_id, product_id, ref_type, ref_id, qty, cost_minor, created_at",
                         "c.id, c.batch_id, c.product_id, c.ref_type, c.ref_id, c.qty, c.cost_minor, c.created_at",
                         "c",
                     });

    // The drops took the indexes with them.
    runLateStatements(db,
                      {
                          "CREATE INDEX IF NOT EXISTS idx_batches_product ON stock_batches(product_id, received_at)",
                          "CREATE INDEX IF NOT EXISTS idx_batches_open ON stock_batches(product_id, qty_left)",
                          "CREATE INDEX IF NOT EXISTS idx_batches_expiry ON stock_batches(expires_at)",
                          "CREATE INDEX IF NOT EXISTS idx_consumption_ref ON stock_batch_consumption(ref_type, ref_id)",
                      });
}

}  // namespace kavro
