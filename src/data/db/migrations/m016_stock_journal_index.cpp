#include "data/db/migrations/m016_stock_journal_index.h"

#include "data/db/migrations/migration_sql_late_steps.h"

namespace kavro {

std::string M016StockJournalIndex::fingerprint() const {
    return fingerprintOf("m016:idx_stock_movements_product_qty-idx_stock_movements_product");
}

void M016StockJournalIndex::up(SqliteConnection& db) const {
    // A product's journal (its opening stock, what came and went in a period, its sum against the
    // card) is read from the index alone, in product order, without fetching a row of the table:
    // on a journal of millions of rows that is one narrow pass instead of a lookup per row. It
    // leads with the columns of the index it replaces, which every other look-up by product used.
    runLateStatements(
        db,
        {
            "CREATE INDEX IF NOT EXISTS idx_stock_movements_product_qty ON stock_movements(product_id, created_at, qty)",
            "DROP INDEX IF EXISTS idx_stock_movements_product",
        });
}

}  // namespace kavro
