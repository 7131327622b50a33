/*
 * Gives documents a target warehouse and a link to a source document, and gives document lines a
 * received quantity, then indexes the source link.
 */
#include "data/db/migrations/m014_warehouse_documents.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M014WarehouseDocuments::fingerprint() const {
    return fingerprintOf("m014:transfer+order+internal_use+links");
}

void M014WarehouseDocuments::up(SqliteConnection& db) const {
    // Transfers, orders and internal use are new kinds of documents rows; no data changes.
    addLateColumns(db, {
                           {"documents", "target_warehouse_id", "INTEGER REFERENCES warehouses(id) ON DELETE SET NULL"},
                           {"documents", "source_document_id", "INTEGER REFERENCES documents(id) ON DELETE SET NULL"},
                           {"document_items", "received_qty", "REAL NOT NULL DEFAULT 0"},
                       });
    // Runs after the columns are added, since the index names source_document_id; it serves
    // finding the documents made from a given one.
    db.exec("CREATE INDEX IF NOT EXISTS idx_documents_source ON documents(source_document_id)");
}

}  // namespace kavro
