#include "data/db/migrations/m017_product_changes.h"

#include <string>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M017ProductChanges::fingerprint() const {
    return fingerprintOf("m017:product_changes+version_index+products_changes_triggers");
}

namespace {

// The product `id` changed: its row takes the next version.
std::string noted(const std::string& id) {
    return "INSERT OR REPLACE INTO product_changes (product_id, version) SELECT " + id +
           ", COALESCE(MAX(version), 0) + 1 FROM product_changes; ";
}

}  // namespace

void M017ProductChanges::up(SqliteConnection& db) const {
    // Which products changed what a listing shows of them (name, barcode, SKU, archive flag), and
    // in what order: one row per product with the version of its last change, kept by triggers,
    // so that whoever changes a product, this program or another one writing SQL past it, leaves
    // a mark that a cache of the listing (the search index) can follow. The greatest version says
    // at a glance whether anything changed since a given moment. A later rebuild of products must
    // drop these triggers first, since they name that table.
    db.exec(
        "CREATE TABLE IF NOT EXISTS product_changes ("
        "product_id INTEGER PRIMARY KEY, "
        "version INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS idx_product_changes_version ON product_changes(version);"
        "CREATE TRIGGER IF NOT EXISTS products_changes_insert AFTER INSERT ON products BEGIN " +
        noted("new.id") +
        "END;"
        "CREATE TRIGGER IF NOT EXISTS products_changes_update AFTER UPDATE OF id, name, barcode, sku, archived "
        "ON products BEGIN " +
        noted("old.id") + noted("new.id") +
        "END;"
        "CREATE TRIGGER IF NOT EXISTS products_changes_delete AFTER DELETE ON products BEGIN " +
        noted("old.id") + "END;");
}

}  // namespace kavro
