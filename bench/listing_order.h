#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"

namespace kavro::bench {

// The bounds of the product listings read the catalogue's order where the search index keeps it
// (a rank per product, active ones first, and a count per archive state), joined to the products:
// the least work that gives a listing's rows in its order. Kept here once, beside the index's
// layout they depend on.

// The columns a Product holds, of the products row p.
inline constexpr const char* kProductRowColumns =
    "p.id, p.name, p.barcode, p.sku, p.category, p.unit, p.price_minor, p.cost_minor, p.stock, p.min_stock, "
    "p.archived, p.wholesale_price_minor, p.min_price_minor, p.max_stock, p.manufacturer, p.country, "
    "p.storage_place";
// Products of archive state ?1 in listing order, from the offset ?3 on (all of them for a limit ?2
// of -1); the ranks read in their own order, not sorted again. The ranks of archive state s lie in
// [s * 2^61, (s + 1) * 2^61).
inline constexpr const char* kListingInOrder =
    " FROM product_search.entries e JOIN main.products p ON p.id = e.pid WHERE e.rank >= ?1 * 2305843009213693952 "
    "AND e.rank < (?1 + 1) * 2305843009213693952 ORDER BY e.rank LIMIT ?2 OFFSET ?3";
// How many products of archive state ?1 the listing holds.
inline constexpr const char* kListingCount =
    "SELECT products FROM product_search.gram_counts WHERE gram = '' AND archived = ?1";

// A product of a listing as a plain struct: what a Product holds.
struct PlainProduct {
    std::int64_t id;
    std::string name, barcode, sku, category, unit;
    std::int64_t price, cost;
    double stock, minStock;
    std::int64_t archived, wholesalePrice, minPrice;
    double maxStock;
    std::string manufacturer, country, storagePlace;
};

// The least work a page of a listing costs: in one read transaction (statements prepared once),
// the listing's count, room made once for the page's rows, and the page's entries joined to their
// products, each row read by position into a PlainProduct.
class ListingBound {
public:
    // `from` is the rows' statement after its select list, over the entries e and the products p;
    // `count` gives the listing's total. The parameters are bound by position to each statement,
    // as many as it reads; `offset` and `limit` are the page's, as the statements take them.
    ListingBound(SqliteConnection& db, const std::string& from, const std::string& count, std::vector<SqlValue> params,
                 std::int64_t offset, std::int64_t limit)
        : begin_(db.prepare("BEGIN")),
          commit_(db.prepare("COMMIT")),
          count_(db.prepare(count)),
          rows_(db.prepare(std::string("SELECT ") + kProductRowColumns + from)),
          params_(std::move(params)),
          offset_(offset),
          limit_(limit) {}
    // The first `limit` products of archive state `archived` in listing order (all for -1).
    static ListingBound inOrder(SqliteConnection& db, bool archived, std::int64_t limit) {
        return ListingBound(db, kListingInOrder, kListingCount, {archived ? 1 : 0, limit, 0}, 0, limit);
    }

    std::int64_t total() const { return total_; }
    std::vector<PlainProduct> run() {
        begin_.step();
        begin_.reset();
        bindUsed(count_);
        count_.step();
        total_ = count_.column(0).toInt().value_or(0);
        count_.reset();
        const std::int64_t left = std::max<std::int64_t>(0, total_ - offset_);
        std::vector<PlainProduct> products;
        products.reserve(static_cast<std::size_t>(limit_ < 0 ? left : std::min(limit_, left)));
        bindUsed(rows_);
        const auto integer = [&](int column) { return rows_.column(column).toInt().value_or(0); };
        const auto real = [&](int column) { return rows_.column(column).toDouble().value_or(0.0); };
        while (rows_.step()) {
            const SqliteStatement& r = rows_;
            products.push_back({integer(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), integer(6),
                                integer(7), real(8), real(9), integer(10), integer(11), integer(12), real(13),
                                r.text(14), r.text(15), r.text(16)});
        }
        rows_.reset();
        commit_.step();
        commit_.reset();
        return products;
    }

private:
    void bindUsed(SqliteStatement& statement) {
        const auto used = std::min(params_.size(), static_cast<std::size_t>(statement.parameterCount()));
        for (std::size_t i = 0; i < used; ++i) statement.bind(static_cast<int>(i) + 1, params_[i]);
    }

    SqliteStatement begin_;
    SqliteStatement commit_;
    SqliteStatement count_;
    SqliteStatement rows_;
    std::vector<SqlValue> params_;
    std::int64_t offset_;
    std::int64_t limit_;
    std::int64_t total_ = 0;
};

}  // namespace kavro::bench
