#include "data/repositories/reports/reports_repository.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "core/money/money.h"
#include "core/sql/sql_value.h"
#include "data/db/cached_statement.h"
#include "data/db/name_sort_keys.h"
#include "data/db/read_transaction.h"
#include "data/db/shared_snapshot.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/shared/product_journals.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/services/database/database_service.h"
#include "domain/models/product.h"
#include "domain/models/row_fields.h"

namespace kavro {

namespace {

// A slow mover sold nothing in exactly this many seconds before now (60 days, not moved to midnight).
constexpr Instant kSlowMoverWindow = 60 * 24 * 60 * 60;

// The ABC class from the share of revenue held by the rows before this one.
const char* abcClassAfter(double cumulativeShare) {
    if (cumulativeShare < 80.0) return "A";
    if (cumulativeShare < 95.0) return "B";
    return "C";
}

double realOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// A product's stock at its average cost, rounded to the kopeck, from a row of avg_cost_minor and stock.
Money stockValueOf(const SqliteStatement& row) { return Money::fromSql(row.column(0)).multiply(realOf(row.column(1))); }

// Sale lines that may not add to what their product sold, as idx_sale_items_odd_qty holds them.
constexpr const char* kOddQuantity = "qty <= 0 OR typeof(qty) NOT IN ('integer', 'real')";

// A time as stored, read as the sales' times are: text as a date, a number as one too.
std::optional<Instant> lastSoldOf(const SqliteStatement& row, int column) {
    if (const std::optional<std::string_view> text = row.textView(column)) return Period::parseSql(*text);
    return Period::parseSql(SqlValue(row.column(column).toDouble()));
}

// What one product's lines sold since the cut-off and its last sale ever. MAX puts any text after
// any number, so the latest of each kind is kept apart.
struct LineTotals {
    std::optional<std::string> lastText;
    std::optional<double> lastNumber;
    double recent = 0;
    std::optional<Instant> lastSold() const {
        return lastText ? Period::parseSql(*lastText) : Period::parseSql(SqlValue(lastNumber));
    }
};

// Steps `lines` (qty, the sale's time, whether that is at or after the cut-off; one product's
// lines in their order) for the product.
LineTotals lineTotalsOf(SqliteStatement& lines, std::int64_t productId, const std::string& cutoff) {
    LineTotals totals;
    lines.bindAll({cutoff, productId});
    while (lines.step()) {
        if (lines.column(2).toInt() == 1) totals.recent += realOf(lines.column(0));
        if (const std::optional<std::string_view> at = lines.textView(1)) {
            if (!totals.lastText || *totals.lastText < *at) totals.lastText.emplace(*at);
        } else if (const std::optional<double> number = lines.column(1).toDouble(); number && !lines.isNull(1)) {
            if (!totals.lastNumber || *totals.lastNumber < *number) totals.lastNumber = number;
        }
    }
    lines.reset();
    return totals;
}

// Rows put in name order (RUNOCASE's, equal names by id): each name's collation key is made once,
// into one buffer, and the small entries pointing into it are what is sorted.
class NameOrder {
public:
    void reserve(std::size_t rows) { entries_.reserve(rows); }
    void add(std::string_view name, std::int64_t id) {
        const std::size_t at = keys_.size();
        sortKeys_.appendTo(keys_, name);
        entries_.push_back({at, keys_.size() - at, id, entries_.size()});
    }
    // The positions of the rows added, in name order.
    std::vector<std::size_t> sorted() { return inOrder(&Entry::row); }
    // The ids of the rows added, in name order.
    std::vector<std::int64_t> sortedIds() { return inOrder(&Entry::id); }

private:
    struct Entry {
        std::size_t keyAt;
        std::size_t keyLength;
        std::int64_t id;
        std::size_t row;
    };
    // The entries' `field`, in name order; the keys are let go.
    template <class T>
    std::vector<T> inOrder(T Entry::*field) {
        const auto keyOf = [&](const Entry& e) { return std::string_view(keys_).substr(e.keyAt, e.keyLength); };
        std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
            const int byKey = keyOf(a).compare(keyOf(b));
            return byKey != 0 ? byKey < 0 : a.id < b.id;
        });
        std::vector<T> taken;
        taken.reserve(entries_.size());
        for (const Entry& e : entries_) taken.push_back(e.*field);
        clear();
        return taken;
    }
    void clear() {
        entries_.clear();
        entries_.shrink_to_fit();
        keys_.clear();
        keys_.shrink_to_fit();
    }

    const NameSortKeys sortKeys_;
    std::string keys_;
    std::vector<Entry> entries_;
};

// The rows put in that order where they are: each cycle of the permutation is walked once, a
// place whose row is already in it marked as done.
template <class Row>
void reorder(std::vector<Row>& rows, std::vector<std::size_t> order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        Row held = std::move(rows[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            rows[at] = std::move(rows[from]);
            order[at] = at;
            at = from;
        }
        rows[at] = std::move(held);
        order[at] = at;
    }
}

// Every product's id, archived ones too, in name order: read along the name index, keyed and
// sorted on a connection of its own, on a thread of its own when given one, while the journal
// pass runs on the others.
class IdsByName {
public:
    // On `aside`'s thread when there is one; otherwise on db when taken.
    IdsByName(SqliteConnection& db, SqliteConnection* aside) : db_(db), aside_(aside) {
        if (aside_ != nullptr) thread_ = std::thread([this] { produce(*aside_); });
    }
    ~IdsByName() {
        if (!thread_.joinable()) return;
        // Left before it was taken: a statement still stepping stops at its next row.
        sqlite3_interrupt(aside_->handle());
        thread_.join();
    }
    IdsByName(const IdsByName&) = delete;
    IdsByName& operator=(const IdsByName&) = delete;

    // The other thread's failure is thrown.
    std::vector<std::int64_t> take() {
        if (thread_.joinable()) {
            thread_.join();
        } else {
            produce(db_);
        }
        if (failure_) std::rethrow_exception(failure_);
        return std::move(ids_);
    }

private:
    void produce(SqliteConnection& db) {
        try {
            // Along the name index, a fraction of the table; its order is not RUNOCASE's.
            // Counted first, so that a large catalogue's entries are not copied at each growth, when
            // the old and the new copies would be held at once; the index is read twice, but it
            // was cached by the first time.
            NameOrder order;
            order.reserve(static_cast<std::size_t>(db.scalar("SELECT COUNT(*) FROM products").integer()));
            SqliteStatement names = db.prepare("SELECT id, name FROM products ORDER BY name");
            while (names.step()) order.add(names.textView(1).value_or(std::string_view()), names.column(0).integer());
            ids_ = order.sortedIds();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    SqliteConnection& db_;
    SqliteConnection* aside_;
    std::vector<std::int64_t> ids_;
    std::exception_ptr failure_;
    std::thread thread_;
};

// One product's journal in a period as the turnover counts it, from the index on (product_id,
// created_at, qty): what it held before the start, and what came in and went out up to the end.
constexpr const char* kJournalSums =
    "TOTAL(CASE WHEN created_at < ?1 THEN qty END), "
    "TOTAL(CASE WHEN created_at >= ?1 AND qty > 0 THEN qty END), "
    "TOTAL(CASE WHEN created_at >= ?1 AND qty < 0 THEN -qty END) "
    "FROM stock_movements WHERE created_at < ?2";

}  // namespace

ReportsRepository::ReportsRepository(DatabaseService& database) : database_(database) {}

SqliteConnection& ReportsRepository::_db() { return database_.db(); }

ReportSummary::Fields ReportsRepository::_salesAndReturns(const Period& period) {
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    // Both run on the created_at index of their table; returned sales stay in the sales figures.
    const SqlRow sales = *_db().queryOne(
        "SELECT COUNT(*) AS receipts, SUM(total_minor) AS revenue, SUM(cost_total_minor) AS cost "
        "FROM sales WHERE created_at >= ? AND created_at < ?",
        bounds);
    const SqlRow returns = *_db().queryOne(
        "SELECT SUM(total_minor) AS revenue, SUM(cost_total_minor) AS cost "
        "FROM sale_returns WHERE created_at >= ? AND created_at < ?",
        bounds);
    return {
        .salesRevenue = summedKopecks(sales["revenue"]),
        .salesCost = summedKopecks(sales["cost"]),
        .receiptCount = sales["receipts"].toInt().value_or(0),
        .returnsRevenue = summedKopecks(returns["revenue"]),
        .returnsCost = summedKopecks(returns["cost"]),
    };
}

ReportSummary ReportsRepository::salesAndReturns(Instant from, Instant to) {
    return ReportSummary(_salesAndReturns(Period::days(from, to)));
}

std::vector<TopProduct> ReportsRepository::_bestSellers(const Period& period) {
    // A best seller is a name on the period's lines, at list price: two products under one name
    // are one, as long as they are counted in one unit, since kilograms and pieces do not add up.
    struct Group {
        std::string name;
        std::string unit;  // empty: that of `product`, the name's one product, looked up at the end
        std::optional<std::int64_t> product;
        double quantity = 0;
        double revenue = 0;
    };
    constexpr std::size_t kListed = 10;
    const auto before = [](const Group& a, const Group& b) {
        if (a.revenue != b.revenue) return a.revenue > b.revenue;
        if (a.name != b.name) return a.name < b.name;
        return a.unit < b.unit;
    };
    std::vector<Group> best;  // the first kListed in order
    const auto offer = [&](Group group) {
        if (best.size() == kListed && !before(group, best.back())) return;
        best.insert(std::upper_bound(best.begin(), best.end(), group, before), std::move(group));
        if (best.size() > kListed) best.pop_back();
    };
    CachedStatement unitOf = _db().cached("SELECT unit FROM products WHERE id = ?");
    const auto unitOfProduct = [&](const std::optional<std::int64_t>& id) {
        if (!id) return std::string("шт");  // the product is gone
        unitOf->reset();
        unitOf->bindAll({*id});
        return unitOf->step() ? unitOf->text(0) : std::string("шт");
    };

    // The lines summed per name and product, driven by the period's sales (CROSS JOIN keeps them
    // the outer loop) and coming in name order. A name sold as one product, nearly every one, is
    // one group whose unit is looked up only if it is listed; a big shop sells tens of thousands
    // of products a month, and a look-up of each cost as much again as the sums.
    std::vector<Group> ofName;
    const auto close = [&] {
        if (ofName.size() == 1) {
            offer(std::move(ofName.front()));
        } else {
            std::vector<Group> byUnit;
            for (Group& part : ofName) {
                part.unit = unitOfProduct(part.product);
                const auto same =
                    std::find_if(byUnit.begin(), byUnit.end(), [&](const Group& g) { return g.unit == part.unit; });
                if (same == byUnit.end()) {
                    byUnit.push_back(std::move(part));
                } else {
                    same->quantity += part.quantity;
                    same->revenue += part.revenue;
                }
            }
            for (Group& group : byUnit) offer(std::move(group));
        }
        ofName.clear();
    };
    CachedStatement lines = _db().cached(
        "SELECT si.name, si.product_id, TOTAL(si.qty), TOTAL(si.qty * si.price_minor) "
        "FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id "
        "WHERE s.created_at >= ? AND s.created_at < ? AND s.returned_at IS NULL "
        "GROUP BY si.name, si.product_id ORDER BY si.name, si.product_id");
    lines->bindAll({period.sqlStart(), period.sqlEnd()});
    while (lines->step()) {
        const std::string_view name = lines->textView(0).value_or(std::string_view());
        if (!ofName.empty() && ofName.front().name != name) close();
        ofName.push_back(Group{
            .name = std::string(name),
            .unit = {},
            .product = lines->column(1).toInt(),
            .quantity = realOf(lines->column(2)),
            .revenue = realOf(lines->column(3)),
        });
    }
    if (!ofName.empty()) close();

    std::vector<TopProduct> top;
    for (Group& group : best) {
        top.emplace_back(TopProduct::Fields{
            .name = std::move(group.name),
            .unit = group.unit.empty() ? unitOfProduct(group.product) : std::move(group.unit),
            .quantity = group.quantity,
            .revenueMoney = summedKopecks(SqlValue(group.revenue)),
        });
    }
    return top;
}

ReportSummary ReportsRepository::reportSummary(Instant from, Instant to, std::size_t listedLowStock) {
    const Period period = Period::days(from, to);
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    ReportSummary::Fields fields = _salesAndReturns(period);

    std::vector<TopProduct> top = _bestSellers(period);

    // One pass over the active products counts them and those running low and values the stock:
    // a big catalogue does not fit a reader's page cache, so each further pass reads it from the
    // file again.
    std::int64_t productCount = 0;
    std::size_t lowStockCount = 0;
    Money value = Money::zero;
    {
        CachedStatement rows = _db().cached(
            "SELECT avg_cost_minor, stock, min_stock > 0 AND stock <= min_stock FROM products WHERE archived = 0");
        while (rows->step()) {
            ++productCount;
            if (rows->column(2).toInt() == 1) ++lowStockCount;
            value += stockValueOf(*rows);
        }
    }
    // SQLite reads a LIMIT of -1 as none.
    const std::int64_t limit = listedLowStock > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())
                                   ? -1
                                   : static_cast<std::int64_t>(listedLowStock);
    // Stepped a row at a time: a big shop may have thousands running low.
    std::vector<Product> lowStock;
    {
        CachedStatement rows = _db().cached(
            "SELECT * FROM products WHERE archived = 0 AND min_stock > 0 AND stock <= min_stock "
            "ORDER BY stock, name, id LIMIT ?");
        rows->bindAll({limit});
        while (rows->step()) lowStock.push_back(Product::fromMap(rows->row()));
        rows->reset();
    }

    fields.stockValue = value;
    fields.productCount = productCount;
    fields.lowStock = std::move(lowStock);
    fields.lowStockCount = lowStockCount;
    fields.topProducts = std::move(top);
    return ReportSummary(std::move(fields));
}

Money ReportsRepository::stockValue() {
    // Summed here rather than in SQL so that each product is rounded as the turnover rounds it:
    // the dashboard and the stock page then give the same goods the same value, to the kopeck.
    // (The open batches at their own costs would differ from it by the rounding of the averages,
    // and would count archived goods the stock page does not list.)
    CachedStatement rows = _db().cached("SELECT avg_cost_minor, stock FROM products WHERE archived = 0 AND stock <> 0");
    Money total = Money::zero;
    while (rows->step()) total += stockValueOf(*rows);
    return total;
}

void ReportsRepository::_forEachSlowMover(const std::function<void(std::int64_t, SlowMover::Fields&&)>& visit) {
    const std::string cutoff = Period::formatForSql(clock_.now() - kSlowMoverWindow);
    SqliteConnection& db = _db();
    const ReadTransaction read(db);

    // Each product keeps the time of its last sale (products.last_sold_at, the MAX over its lines
    // that the triggers keep, returned sales included). When every line of a product sold a
    // positive quantity, a sale at or after the cut-off is what sold it something, so only the
    // products not sold since then are read. Those with other lines (normally none: their partial
    // index holds only such lines) come too, and when sold since the cut-off are summed line by
    // line in the lines' order, as lines that cancel out leave a product a slow mover. The stored
    // time compares with the cut-off as the sales' times do: neither side is converted.
    CachedStatement lines = db.cached(
        "SELECT si.qty, s.created_at, s.created_at >= ? FROM sale_items si CROSS JOIN sales s ON s.id = si.sale_id "
        "WHERE si.product_id = ? ORDER BY si.id");
    const bool oddLines =
        db.scalar("SELECT EXISTS (SELECT 1 FROM sale_items WHERE " + std::string(kOddQuantity) + ")").toInt() == 1;
    CachedStatement products = db.cached(
        "SELECT id, name, stock, unit, avg_cost_minor, last_sold_at, last_sold_at >= ?1 FROM products "
        "WHERE archived = 0 AND stock > 0 AND (last_sold_at IS NULL OR last_sold_at < ?1" +
        std::string(oddLines ? " OR id IN (SELECT product_id FROM sale_items WHERE " + std::string(kOddQuantity) + ")"
                             : "") +
        ")");
    products->bindAll({cutoff});
    while (products->step()) {
        const std::int64_t id = products->column(0).integer();
        std::optional<Instant> lastSold;
        if (products->column(6).toInt() == 1) {
            const LineTotals totals = lineTotalsOf(*lines, id, cutoff);
            if (totals.recent != 0) continue;
            lastSold = totals.lastSold();
        } else {
            lastSold = lastSoldOf(*products, 5);
        }
        const double stock = realOf(products->column(2));
        visit(id, SlowMover::Fields{
                      .name = products->text(1),
                      .stock = stock,
                      .unit = products->text(3),
                      .stockValueMoney = Money::fromSql(products->column(4)).multiply(stock),
                      .lastSold = lastSold,
                  });
    }
}

std::vector<SlowMover> ReportsRepository::slowMovers() {
    NameOrder order;
    std::vector<SlowMover> rows;
    _forEachSlowMover([&](std::int64_t id, SlowMover::Fields&& fields) {
        rows.emplace_back(std::move(fields));
        order.add(rows.back().name(), id);
    });
    reorder(rows, order.sorted());
    return rows;
}

ReportsRepository::SlowMoverSummary ReportsRepository::slowMoverSummary(std::size_t listed) {
    // A big shop has tens of thousands of slow movers: only the first `listed` in name order are
    // kept, in a heap whose top is the last of them, the others counted and summed as they pass.
    struct Kept {
        std::string key;
        std::int64_t id;
        SlowMover row;
    };
    const auto before = [](const Kept& a, const Kept& b) {
        const int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.id < b.id;
    };
    const NameSortKeys sortKeys;
    std::vector<Kept> kept;
    SlowMoverSummary summary;
    _forEachSlowMover([&](std::int64_t id, SlowMover::Fields&& fields) {
        ++summary.count;
        summary.stockValue += fields.stockValueMoney;
        if (listed == 0) return;
        Kept candidate{{}, id, SlowMover()};
        sortKeys.appendTo(candidate.key, fields.name);
        if (kept.size() == listed) {
            if (!before(candidate, kept.front())) return;
            std::pop_heap(kept.begin(), kept.end(), before);
            kept.pop_back();
        }
        candidate.row = SlowMover(std::move(fields));
        kept.push_back(std::move(candidate));
        std::push_heap(kept.begin(), kept.end(), before);
    });
    std::sort_heap(kept.begin(), kept.end(), before);
    summary.rows.reserve(kept.size());
    for (Kept& k : kept) summary.rows.push_back(std::move(k.row));
    return summary;
}

std::vector<AbcRow> ReportsRepository::abcAnalysis(Instant from, Instant to) {
    return _abc(Period::days(from, to), std::numeric_limits<std::size_t>::max()).rows;
}

ReportsRepository::AbcSummary ReportsRepository::abcSummary(Instant from, Instant to, std::size_t listed) {
    return _abc(Period::days(from, to), listed);
}

ReportsRepository::AbcSummary ReportsRepository::_abc(const Period& period, std::size_t listed) {
    // The shares need the period's total, which is known only at the end: the figures of every
    // row are kept, the names of the listed ones only (a big shop sells a good part of its
    // catalogue in a month).
    struct Sold {
        double quantity;
        double revenue;
        double profit;
    };
    std::vector<Sold> sold;
    std::vector<std::string> names;
    double total = 0;
    SqliteStatement statement = _db().prepare(
        "SELECT si.name, TOTAL(si.qty) AS quantity, TOTAL(si.qty * si.price_minor) AS revenue, "
        "TOTAL(si.qty * (si.price_minor - si.cost_minor)) AS profit "
        "FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id "
        "WHERE s.created_at >= ? AND s.created_at < ? "
        "GROUP BY si.product_id, si.name ORDER BY revenue DESC, si.name, si.product_id");
    statement.bindAll({period.sqlStart(), period.sqlEnd()});
    while (statement.step()) {
        if (names.size() < listed) names.push_back(statement.column(0).text());
        sold.push_back({realOf(statement.column(1)), realOf(statement.column(2)), realOf(statement.column(3))});
        total += sold.back().revenue;
    }
    AbcSummary summary;
    if (!(total > 0)) return summary;

    summary.rows.reserve(names.size());
    double cumulative = 0;
    for (std::size_t i = 0; i < sold.size(); ++i) {
        const Sold& s = sold[i];
        const double share = s.revenue / total * 100.0;
        const char* abcClass = abcClassAfter(cumulative);
        ++summary.counts[abcClass];
        if (i < names.size()) {
            summary.rows.emplace_back(AbcRow::Fields{
                .name = std::move(names[i]),
                .quantity = s.quantity,
                .revenueMoney = summedKopecks(SqlValue(s.revenue)),
                .profitMoney = summedKopecks(SqlValue(s.profit)),
                .share = share,
                .abcClass = abcClass,
            });
        }
        cumulative += share;
    }
    return summary;
}

std::vector<TurnoverRow> ReportsRepository::turnoverReport(std::optional<Instant> from, Instant to) {
    NameOrder order;
    // Gathered where growing moves nothing, then moved once, in order, into the answer: a large
    // shop's rows are too many to move about at each growth of a vector.
    std::deque<TurnoverRow> rows;
    forEachProductJournal(
        _db(), Period::range(from, to),
        [&](const SqliteStatement& product, const ProductJournal& j) {
            if (product.column(4).toInt() != 0) return;
            rows.emplace_back(TurnoverRow::Fields{
                .id = product.column(0).integer(),
                .name = product.text(1),
                .unit = product.text(2),
                .opening = j.opening,
                .incoming = j.incoming,
                .outgoing = j.outgoing,
                .avgCostMoney = Money::fromSql(product.column(3)),
            });
            order.add(rows.back().name(), rows.back().id());
        },
        false);
    std::vector<TurnoverRow> ordered;
    ordered.reserve(rows.size());
    for (const std::size_t at : order.sorted()) ordered.push_back(std::move(rows[at]));
    return ordered;
}

ReportsRepository::TurnoverOutline ReportsRepository::turnoverOutline(std::optional<Instant> from, Instant to,
                                                                      std::size_t listedDiscrepancies) {
    SqliteConnection& db = _db();
    // The journal, the longest part, is summed on a second connection and the products are put in
    // name order on a third, while the products and their batches are read on this one.
    const SharedSnapshot snapshot(db, 2);
    IdsByName byName(db, snapshot.aside(1));
    TurnoverOutline outline;
    // Every product, archived ones too, has its place in the one name order, which serves the
    // turnover's rows and the discrepancies alike: only the listed discrepancies have their texts
    // read. Of each product only its id and what it is are kept, in id order, where the name
    // order's ids are looked up.
    enum : std::uint8_t { active = 1, moving = 2, differs = 4 };
    struct Differing {
        double stock;
        double journal;
        double batches;
    };
    std::vector<std::int64_t> ids;
    std::vector<std::uint8_t> kinds;
    std::deque<Differing> differing;  // a file gone wrong may have every product here: never moved
    std::vector<std::uint32_t> differingAt;
    forEachProductJournal(
        db, Period::range(from, to),
        [&](const SqliteStatement& product, const ProductJournal& j) {
            const std::int64_t id = product.column(0).integer();
            std::uint8_t kind = 0;
            const double stock = RowFields::numberOf(product.column(5));
            if (StockDiscrepancy({.stock = stock, .journal = j.total, .batches = j.batches}).hasDifference()) {
                kind = differs;
                differingAt.resize(ids.size() + 1);
                differingAt[ids.size()] = static_cast<std::uint32_t>(differing.size());
                differing.push_back({stock, j.total, j.batches});
            }
            if (product.column(4).toInt() == 0) {
                const TurnoverRow row(TurnoverRow::Fields{.id = id,
                                                          .opening = j.opening,
                                                          .incoming = j.incoming,
                                                          .outgoing = j.outgoing,
                                                          .avgCostMoney = Money::fromSql(product.column(3))});
                outline.openingValue += row.openingValueMoney();
                outline.closingValue += row.closingValueMoney();
                kind = static_cast<std::uint8_t>(kind | active | (row.isEmpty() ? 0 : moving));
            }
            ids.push_back(id);
            kinds.push_back(kind);
        },
        true, snapshot.aside(0));
    const std::vector<std::int64_t> byNames = byName.take();
    CachedStatement texts = db.cached("SELECT name, unit FROM products WHERE id = ?");
    for (const std::int64_t id : byNames) {
        // Both read every product of one snapshot.
        const auto found = std::lower_bound(ids.begin(), ids.end(), id);
        if (found == ids.end() || *found != id) throw std::logic_error("the name order and the products differ");
        const auto at = static_cast<std::size_t>(found - ids.begin());
        if (kinds[at] == 0) continue;
        if (kinds[at] & active) outline.ids.push_back(id);
        if (kinds[at] & moving) outline.movingIds.push_back(id);
        if (!(kinds[at] & differs)) continue;
        if (outline.discrepancyCount++ >= listedDiscrepancies) continue;
        const Differing& d = differing[differingAt[at]];
        texts->bindAll({id});
        texts->step();
        outline.discrepancies.emplace_back(StockDiscrepancy::Fields{
            .id = id,
            .name = texts->text(0),
            .unit = texts->isNull(1) ? std::string("шт") : texts->text(1),
            .stock = d.stock,
            .journal = d.journal,
            .batches = d.batches,
        });
        texts->reset();
    }
    outline.movingIds.shrink_to_fit();
    return outline;
}

std::vector<TurnoverRow> ReportsRepository::turnoverRows(std::optional<Instant> from, Instant to,
                                                         const std::vector<std::int64_t>& ids) {
    const Period period = Period::range(from, to);
    SqliteConnection& db = _db();
    const ReadTransaction read(db);
    CachedStatement product = db.cached("SELECT id, name, unit, avg_cost_minor FROM products WHERE id = ?");
    CachedStatement journal = db.cached(std::string("SELECT ") + kJournalSums + " AND product_id = ?3");
    std::vector<TurnoverRow> rows;
    rows.reserve(ids.size());
    for (const std::int64_t id : ids) {
        product->bindAll({id});
        if (product->step()) {
            journal->bindAll({period.sqlStart(), period.sqlEnd(), id});
            journal->step();
            rows.emplace_back(TurnoverRow::Fields{
                .id = id,
                .name = product->text(1),
                .unit = product->text(2),
                .opening = realOf(journal->column(0)),
                .incoming = realOf(journal->column(1)),
                .outgoing = realOf(journal->column(2)),
                .avgCostMoney = Money::fromSql(product->column(3)),
            });
            journal->reset();
        }
        product->reset();
    }
    return rows;
}

}  // namespace kavro
