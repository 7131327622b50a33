#include "data/repositories/shared/product_journals.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "data/db/cached_statement.h"
#include "data/db/name_sort_keys.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "domain/models/row_fields.h"

namespace kavro {

namespace {

double realOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// A statement grouped by product along the index on (product_id, created_at, qty), stepped to the
// group of each product asked for in rising id order.
class GroupedByProduct {
public:
    explicit GroupedByProduct(CachedStatement statement, const std::vector<SqlValue>& params)
        : statement_(std::move(statement)) {
        statement_->bindAll(params);
        more_ = statement_->step();
    }
    ~GroupedByProduct() { statement_->reset(); }
    GroupedByProduct(const GroupedByProduct&) = delete;
    GroupedByProduct& operator=(const GroupedByProduct&) = delete;

    // The product's group, or none when it has no rows here.
    const SqliteStatement* at(std::int64_t id) {
        while (more_ && statement_->column(0).integer() < id) more_ = statement_->step();
        return more_ && statement_->column(0).integer() == id ? &*statement_ : nullptr;
    }

private:
    CachedStatement statement_;
    bool more_ = false;
};

}  // namespace

void forEachProductJournal(SqliteConnection& db, const std::optional<Period>& period, const ProductJournalVisit& visit,
                           bool withBatches) {
    const ReadTransaction read(db);
    CachedStatement products =
        db.cached("SELECT id, name, unit, avg_cost_minor, archived, stock FROM products ORDER BY id");
    // Before the period each row is only added up; the rows from its start on are sorted by sign
    // and end. When they are a small part of the journal, as for a recent period, they are read
    // through the time index and grouped apart; otherwise along the product index with the rest,
    // +created_at keeping the planner there.
    std::optional<GroupedByProduct> before;
    std::optional<GroupedByProduct> since;
    if (period) {
        before.emplace(
            db.cached("SELECT product_id, TOTAL(qty) FROM stock_movements "
                      "WHERE product_id IS NOT NULL AND created_at < ?1 GROUP BY product_id ORDER BY product_id"),
            std::vector<SqlValue>{period->sqlStart()});
        const std::int64_t rows = db.scalar("SELECT COALESCE(MAX(rowid), 0) FROM stock_movements").integer();
        const bool recent =
            db.scalar("SELECT COUNT(*) FROM (SELECT 1 FROM stock_movements WHERE created_at >= ? LIMIT ?)",
                      {period->sqlStart(), rows / 4 + 1})
                .integer() <= rows / 4;
        const std::string sums =
            "SELECT product_id, TOTAL(qty) FILTER (WHERE qty > 0 AND created_at < ?2), "
            "TOTAL(-qty) FILTER (WHERE qty < 0 AND created_at < ?2), TOTAL(qty) FROM stock_movements ";
        since.emplace(db.cached(sums +
                                (recent ? "INDEXED BY idx_stock_movements_created WHERE product_id IS NOT NULL "
                                          "AND created_at >= ?1"
                                        : "WHERE product_id IS NOT NULL AND +created_at >= ?1") +
                                " GROUP BY product_id ORDER BY product_id"),
                      std::vector<SqlValue>{period->sqlStart(), period->sqlEnd()});
    } else {
        before.emplace(db.cached("SELECT product_id, TOTAL(qty) FROM stock_movements "
                                 "WHERE product_id IS NOT NULL GROUP BY product_id ORDER BY product_id"),
                       std::vector<SqlValue>{});
    }
    std::optional<GroupedByProduct> batches;
    if (withBatches) {
        batches.emplace(db.cached("SELECT product_id, TOTAL(qty_left) FROM stock_batches WHERE qty_left > 0 "
                                  "GROUP BY product_id ORDER BY product_id"),
                        std::vector<SqlValue>{});
    }
    while (products->step()) {
        const std::int64_t id = products->column(0).integer();
        ProductJournal journal;
        if (batches) {
            if (const SqliteStatement* row = batches->at(id)) journal.batches = realOf(row->column(1));
        }
        if (const SqliteStatement* row = before->at(id)) journal.opening = journal.total = realOf(row->column(1));
        if (since) {
            if (const SqliteStatement* row = since->at(id)) {
                journal.incoming = realOf(row->column(1));
                journal.outgoing = realOf(row->column(2));
                journal.total += realOf(row->column(3));
            }
        }
        if (!period) journal.opening = 0;
        visit(*products, journal);
    }
    products->reset();
}

std::optional<StockDiscrepancy> discrepancyOf(const SqliteStatement& product, const ProductJournal& journal) {
    // The figures first: the texts are copied only for the few products that differ.
    const double stock = RowFields::numberOf(product.column(5));
    if (!StockDiscrepancy({.stock = stock, .journal = journal.total, .batches = journal.batches}).hasDifference())
        return std::nullopt;
    return StockDiscrepancy({.id = product.column(0).integer(),
                             .name = product.text(1),
                             .unit = product.isNull(2) ? std::string("шт") : product.text(2),
                             .stock = stock,
                             .journal = journal.total,
                             .batches = journal.batches});
}

void firstByName(std::vector<StockDiscrepancy>& discrepancies, std::size_t keep) {
    struct Keyed {
        std::string key;
        StockDiscrepancy discrepancy;
    };
    const NameSortKeys keys;
    std::vector<Keyed> keyed;
    keyed.reserve(discrepancies.size());
    for (StockDiscrepancy& d : discrepancies) keyed.push_back({keys.of(d.name()), std::move(d)});
    const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(std::min(keep, keyed.size()));
    std::partial_sort(keyed.begin(), first, keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.discrepancy.id() < b.discrepancy.id();
    });
    discrepancies.clear();
    for (auto k = keyed.begin(); k != first; ++k) discrepancies.push_back(std::move(k->discrepancy));
    discrepancies.shrink_to_fit();
}

}  // namespace kavro
