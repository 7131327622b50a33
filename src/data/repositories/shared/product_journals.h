#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "core/time/period.h"
#include "domain/reports/stock_discrepancy.h"

namespace kavro {

class SqliteConnection;
class SqliteStatement;

// A product's stock journal summed as the turnover of a period and the integrity check count it.
struct ProductJournal {
    double opening = 0;   // what the movements made before the period add up to
    double incoming = 0;  // the positive movements made in it
    double outgoing = 0;  // the negative ones, as a positive quantity
    double total = 0;     // every movement, whenever made
    double batches = 0;   // what the product's open batches hold
};

// The product's row as a visit sees it: id, name, unit, avg_cost_minor, archived, stock.
using ProductJournalVisit = std::function<void(const SqliteStatement& product, const ProductJournal& journal)>;

// Every product, archived ones too, in id order, beside its journal: one pass along the journal's
// product index over what lies before the period and one over the rest, and the open batches
// grouped along their own product index, stepped beside the products, so that nothing is sorted
// or looked up row by row. Without a period only the totals are read; without `withBatches` the
// batches are not. Runs in one read transaction. With `aside`, a second connection in db's
// snapshot (SharedSnapshot), the journal is summed there on a thread of its own while the
// products, the batches and the visits take their time here; the visits run on this thread.
void forEachProductJournal(SqliteConnection& db, const std::optional<Period>& period, const ProductJournalVisit& visit,
                           bool withBatches = true, SqliteConnection* aside = nullptr);

// The product's discrepancy when its card stock differs from its journal's total or from its
// open batches (StockDiscrepancy::hasDifference).
std::optional<StockDiscrepancy> discrepancyOf(const SqliteStatement& product, const ProductJournal& journal);

// In RUNOCASE's order of names, equal names by id; with `keep`, only the first so many are kept.
void firstByName(std::vector<StockDiscrepancy>& discrepancies,
                 std::size_t keep = std::numeric_limits<std::size_t>::max());

}  // namespace kavro
