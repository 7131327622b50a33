#include "data/db/migrations/m015_product_last_sold.h"

#include <string>
#include <vector>

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M015ProductLastSold::fingerprint() const {
    return fingerprintOf("m015:products.last_sold_at+sale_items_odd_qty+last_sold_triggers");
}

namespace {

// The product's time worked out afresh from its lines: an index walk over them, each sale by key.
const std::string kRecomputed =
    "(SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
    "ON s.id = si.sale_id WHERE si.product_id = products.id)";

// The time of the sale of the line `side` ("old" or "new"); +created_at has no affinity.
std::string saleTimeOf(const std::string& side, bool plain = false) {
    return std::string("(SELECT ") + (plain ? "+" : "") + "created_at FROM sales WHERE id = " + side + ".sale_id)";
}

// The line `new` now counts for its product: the later of the two times (a missing sale adds nothing).
const std::string kLineGained = "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, " + saleTimeOf("new") +
                                "), " + saleTimeOf("new") + ", last_sold_at) WHERE id = new.product_id; ";

// The line `old` no longer counts: worked out afresh only if its sale may have held the time.
const std::string kLineLost = "UPDATE products SET last_sold_at = " + kRecomputed +
                              " WHERE id = old.product_id AND (last_sold_at IS " + saleTimeOf("old", true) + " OR " +
                              saleTimeOf("old") + " IS NULL); ";

}  // namespace

void M015ProductLastSold::up(SqliteConnection& db) const {
    // products.last_sold_at is the greatest sales.created_at over the product's sale lines (returned
    // sales included), kept by the triggers below. It has no type, so it holds whatever the sales
    // hold and compares as they do: any text after any number; compared with +x, which has no
    // affinity, neither side is converted. A full recompute runs only when the line or sale that
    // goes away may have held the greatest time; during a cascade the sale is already gone, so a
    // missing sale recomputes too. A later rebuild of products, sales or sale_items must drop these
    // triggers first, since they name those tables.
    addLateColumns(db, {{"products", "last_sold_at", ""}});
    const std::vector<std::string> statements = {
        // Lines that may not add to what a product sold (zero, negative or not a number):
        // normally none, so the index stays empty.
        "CREATE INDEX IF NOT EXISTS idx_sale_items_odd_qty ON sale_items(product_id) "
        "WHERE qty <= 0 OR typeof(qty) NOT IN ('integer', 'real')",

        "CREATE TRIGGER IF NOT EXISTS sale_items_last_sold_insert AFTER INSERT ON sale_items "
        "WHEN new.product_id IS NOT NULL BEGIN " +
            kLineGained + "END",
        "CREATE TRIGGER IF NOT EXISTS sale_items_last_sold_delete AFTER DELETE ON sale_items "
        "WHEN old.product_id IS NOT NULL BEGIN " +
            kLineLost + "END",
        // The old side first: when the line only moved to another sale, its recompute already
        // sees the new sale.
        "CREATE TRIGGER IF NOT EXISTS sale_items_last_sold_update AFTER UPDATE OF product_id, sale_id "
        "ON sale_items WHEN old.product_id IS NOT new.product_id OR old.sale_id IS NOT new.sale_id BEGIN " +
            kLineLost + kLineGained + "END",

        // Lines written before their sale (with foreign keys off) count from when it comes.
        "CREATE TRIGGER IF NOT EXISTS sales_last_sold_insert AFTER INSERT ON sales BEGIN "
        "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, new.created_at), new.created_at, "
        "last_sold_at) WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = new.id); END",
        // Afresh where the sale held the time or took other lines; elsewhere the later of the two.
        "CREATE TRIGGER IF NOT EXISTS sales_last_sold_update AFTER UPDATE OF id, created_at ON sales "
        "WHEN old.id IS NOT new.id OR old.created_at IS NOT new.created_at BEGIN "
        "UPDATE products SET last_sold_at = " +
            kRecomputed +
            " WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id IN (old.id, new.id)) "
            "AND (old.id IS NOT new.id OR last_sold_at IS +old.created_at OR last_sold_at IS NULL); "
            "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, new.created_at), last_sold_at) "
            "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = new.id); END",
        // Lines left behind by a delete with foreign keys off no longer count.
        "CREATE TRIGGER IF NOT EXISTS sales_last_sold_delete AFTER DELETE ON sales BEGIN "
        "UPDATE products SET last_sold_at = " +
            kRecomputed +
            " WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = old.id) "
            "AND last_sold_at IS +old.created_at; END",

        // A product given the id of lines already there (foreign keys off) takes their time.
        "CREATE TRIGGER IF NOT EXISTS products_last_sold_insert AFTER INSERT ON products "
        "WHEN EXISTS (SELECT 1 FROM sale_items WHERE product_id = new.id) BEGIN "
        "UPDATE products SET last_sold_at = " +
            kRecomputed + " WHERE id = new.id; END",
        "CREATE TRIGGER IF NOT EXISTS products_last_sold_rekey AFTER UPDATE OF id ON products "
        "WHEN old.id IS NOT new.id BEGIN "
        "UPDATE products SET last_sold_at = " +
            kRecomputed + " WHERE id = new.id; END",

        // The backfill: one grouped pass over the lines, then every product set from it by key.
        // The lines are read straight through, their sales in step with them: walking the
        // product index would fetch each line apart, several times slower on a million lines.
        "CREATE TEMP TABLE IF NOT EXISTS product_last_sold_backfill (product_id INTEGER PRIMARY KEY, sold_at)",
        "DELETE FROM temp.product_last_sold_backfill",
        "INSERT INTO temp.product_last_sold_backfill (product_id, sold_at) "
        "SELECT si.product_id, MAX(s.created_at) FROM sale_items si NOT INDEXED CROSS JOIN sales s "
        "ON s.id = si.sale_id "
        "WHERE si.product_id IS NOT NULL GROUP BY si.product_id",
        "UPDATE products SET last_sold_at = (SELECT b.sold_at FROM temp.product_last_sold_backfill b "
        "WHERE b.product_id = products.id)",
        "DROP TABLE temp.product_last_sold_backfill",
    };
    for (const std::string& statement : statements) db.exec(statement);
}

}  // namespace kavro
