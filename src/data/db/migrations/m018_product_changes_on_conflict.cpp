#include "data/db/migrations/m018_product_changes_on_conflict.h"

#include <string>

#include "data/db/migrations/migration_sql_late_steps.h"

namespace kavro {

std::string M018ProductChangesOnConflict::fingerprint() const {
    return fingerprintOf("m018:products_changes_upserts+products_changes_replaced_by_insert_update");
}

namespace {

// Gives the products that `rows` (a SELECT of product ids and then a WHERE clause, which the
// upsert needs to be told from a join) yields the next version. Written as an upsert, because a
// conflict clause of the statement that fires a trigger (UPDATE OR IGNORE products ...) replaces
// the one of every INSERT OR REPLACE inside it, which then either skips the mark (IGNORE) or
// fails the writer's statement on the product's existing row (ABORT, FAIL, ROLLBACK); an
// upsert's own clause is not replaced.
std::string noted(const std::string& rows) {
    return "INSERT INTO product_changes (product_id, version) " + rows +
           " ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; ";
}

std::string notedOne(const std::string& id) {
    return noted("SELECT " + id + ", COALESCE(MAX(version), 0) + 1 FROM product_changes WHERE true");
}

// The other products a row with new.id and new.barcode collides with on a unique column of
// products (the id, the barcode's unique index, whose condition is repeated so that it serves
// the look-up): the rows a REPLACE deletes to make room for it.
std::string notedColliding(const std::string& other) {
    return noted(
        "SELECT id, (SELECT COALESCE(MAX(version), 0) + 1 FROM product_changes) FROM products "
        "WHERE (id = new.id OR (barcode = new.barcode AND barcode IS NOT NULL AND barcode <> ''))" +
        other);
}

}  // namespace

void M018ProductChangesOnConflict::up(SqliteConnection& db) const {
    // The marks of product_changes (migration 17) are to follow every write to products, whatever
    // conflict clause another program's statement carries:
    // - the three triggers of migration 17 mark through an upsert (see noted above);
    // - a REPLACE deletes the products whose id or barcode the written row takes, and SQLite fires
    //   no delete trigger for those deletions unless the writing connection turned recursive
    //   triggers on, which another program's does not. A BEFORE trigger runs ahead of the
    //   conflict check, while those rows are still there, so it marks them; when the statement
    //   fails its marks go with it, and a mark of a row that stays only has it read again.
    // A later rebuild of products must drop these triggers first, since they name that table.
    runLateStatements(
        db, {
                "DROP TRIGGER IF EXISTS products_changes_insert",
                "CREATE TRIGGER products_changes_insert AFTER INSERT ON products BEGIN " + notedOne("new.id") + "END",
                "DROP TRIGGER IF EXISTS products_changes_update",
                "CREATE TRIGGER products_changes_update AFTER UPDATE OF id, name, barcode, sku, archived ON products "
                "BEGIN " +
                    notedOne("old.id") + notedOne("new.id") + "END",
                "DROP TRIGGER IF EXISTS products_changes_delete",
                "CREATE TRIGGER products_changes_delete AFTER DELETE ON products BEGIN " + notedOne("old.id") + "END",
                "CREATE TRIGGER IF NOT EXISTS products_changes_replaced_by_insert BEFORE INSERT ON products BEGIN " +
                    notedColliding("") + "END",
                "CREATE TRIGGER IF NOT EXISTS products_changes_replaced_by_update BEFORE UPDATE OF id, barcode "
                "ON products WHEN new.id IS NOT old.id OR new.barcode IS NOT old.barcode BEGIN " +
                    notedColliding(" AND id <> old.id") + "END",
            });
}

}  // namespace kavro
