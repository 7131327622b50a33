// The owner's evening reports over the grown shop of reports_shop.h, each against the bare
// aggregate queries that read the same rows, prepared once and stepped in the same process,
// interleaved with the operation call by call.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/name_sort_keys.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/services/database/database_service.h"
#include "listing_order.h"
#include "reports_shop.h"

namespace kavro::bench {
namespace {

// June 2025 (31 days with 1 July) and the whole of 2025, as UTC days.
constexpr Instant kJune1 = 1748736000;
constexpr Instant kJuly1 = 1751328000;
constexpr Instant kJan1 = 1735689600;
constexpr Instant kDec31 = 1767139200;

// SQL texts with their parameters.
using Queries = std::vector<std::pair<std::string, std::vector<SqlValue>>>;

// Bare statements prepared once; each run steps every one of them to the end.
class BareQueries {
public:
    BareQueries(SqliteConnection& db, const Queries& queries) {
        for (const auto& [sql, params] : queries) {
            statements_.push_back(db.prepare(sql));
            params_.push_back(params);
        }
    }
    // Binds anew each time: a reset clears the parameters.
    void run() {
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            SqliteStatement& statement = statements_[i];
            statement.bindAll(params_[i]);
            while (statement.step()) benchmark::DoNotOptimize(statement.column(0));
            statement.reset();
        }
    }

private:
    std::vector<SqliteStatement> statements_;
    std::vector<std::vector<SqlValue>> params_;
};

// The period's sales and returns totals.
Queries salesAndReturnsQueries(const Period& period) {
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    return {
        {"SELECT COUNT(*), SUM(total_minor), SUM(cost_total_minor) FROM sales WHERE created_at >= ? AND created_at < ?",
         bounds},
        {"SELECT SUM(total_minor), SUM(cost_total_minor) FROM sale_returns WHERE created_at >= ? AND created_at < ?",
         bounds},
    };
}

Queries summaryQueries(const Period& period) {
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    Queries queries = salesAndReturnsQueries(period);
    queries.insert(
        queries.end(),
        {
            {"SELECT si.name, TOTAL(si.qty), SUM(si.qty * si.price_minor) AS revenue FROM sales s "
             "CROSS JOIN sale_items si ON si.sale_id = s.id WHERE s.created_at >= ? AND s.created_at < ? "
             "AND s.returned_at IS NULL GROUP BY si.name ORDER BY revenue DESC LIMIT 10",
             bounds},
            {"SELECT COUNT(*) FROM products WHERE archived = 0", {}},
            {"SELECT id, stock FROM products WHERE archived = 0 AND min_stock > 0 AND stock <= min_stock "
             "ORDER BY stock, name",
             {}},
            // The stock value: every active product in stock at its average cost, rounded each.
            {"SELECT SUM(ROUND(avg_cost_minor * stock)) FROM products WHERE archived = 0 AND stock <> 0", {}},
        });
    return queries;
}

// Runs the operation and the bound one after the other, each timed, and prints both with their ratio.
void interleaved(benchmark::State& state, const std::string& name, const std::function<void()>& operation,
                 const std::function<void()>& bound, double target) {
    double operationMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        operation();
        operationMs += millisecondsSince(start);
        start = Clock::now();
        bound();
        boundMs += millisecondsSince(start);
    }
    const double runs = static_cast<double>(state.iterations());
    reportAgainstBound(state, name, operationMs / runs, "bound", boundMs / runs, target);
}

void interleaved(benchmark::State& state, const std::string& name, const std::function<void()>& operation,
                 BareQueries& bound, double target) {
    interleaved(
        state, name, operation, [&] { bound.run(); }, target);
}

// The rows of one statement prepared once, each read by position into a plain struct and kept:
// the least a list of records costs.
template <typename Row>
class PlainRows {
public:
    using Read = std::function<Row(const SqliteStatement&)>;
    PlainRows(SqliteConnection& db, const std::string& sql, std::vector<SqlValue> params, Read read)
        : statement_(db.prepare(sql)), params_(std::move(params)), read_(std::move(read)) {}
    std::vector<Row> run() {
        statement_.bindAll(params_);
        std::vector<Row> rows;
        while (statement_.step()) rows.push_back(read_(statement_));
        statement_.reset();
        return rows;
    }

private:
    SqliteStatement statement_;
    std::vector<SqlValue> params_;
    Read read_;
};

std::int64_t integerAt(const SqliteStatement& row, int column) { return row.column(column).toInt().value_or(0); }
double realAt(const SqliteStatement& row, int column) { return row.column(column).toDouble().value_or(0.0); }

struct PlainProduct {
    std::int64_t id;
    std::string name, barcode, sku, category, unit;
    std::int64_t price, cost;
    double stock, minStock;
    std::int64_t archived, wholesalePrice, minPrice;
    double maxStock;
    std::string manufacturer, country, storagePlace;
};

// The first `limit` active products in listing order (all by default): the search index's order
// joined to the products.
PlainRows<PlainProduct> activeProducts(SqliteConnection& db, std::int64_t limit = -1) {
    return PlainRows<PlainProduct>(
        db, std::string("SELECT ") + kProductRowColumns + kListingInOrder, {0, limit, 0}, [](const SqliteStatement& r) {
            return PlainProduct{integerAt(r, 0),  r.text(1),        r.text(2),        r.text(3),     r.text(4),
                                r.text(5),        integerAt(r, 6),  integerAt(r, 7),  realAt(r, 8),  realAt(r, 9),
                                integerAt(r, 10), integerAt(r, 11), integerAt(r, 12), realAt(r, 13), r.text(14),
                                r.text(15),       r.text(16)};
        });
}

void BM_ReportSummaryOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    BareQueries bound(shop.database().db(), summaryQueries(Period::days(kJune1, kJuly1)));
    interleaved(
        state, "reportSummary",
        [&] { benchmark::DoNotOptimize(shop.repository().reports().reportSummary(kJune1, kJuly1)); }, bound, 1.5);
}
BENCHMARK(BM_ReportSummaryOver31Days)->Unit(benchmark::kMillisecond)->Iterations(10);

struct PlainDocument {
    std::int64_t id;
    std::string type, createdAt, supplier, note;
    std::int64_t lines;
    double quantity;
    std::int64_t total;
    std::string status;
};
struct PlainEmployee {
    std::string name;
    std::int64_t sales, revenue, profit;
};
struct PlainCash {
    std::string createdAt, type;
    std::int64_t amount;
    std::string note, employee;
};
struct PlainMovement {
    std::string createdAt, product, type;
    double quantity;
    std::string reason;
};

// The control report's rows read into plain structs, the times left as stored: its lists by the
// statements that give them, the summary's aggregates, the first active products in listing order
// and the two journals' first rows, with the counts of all three, in one read transaction.
class PlainControlReport {
public:
    PlainControlReport(SqliteConnection& db, const Period& period)
        : db_(db),
          summary_(db, summaryQueries(period)),
          counts_(db,
                  {{kListingCount, {0}},
                   {"SELECT COUNT(*) FROM cash_movements WHERE created_at >= ? AND created_at < ?", bounds(period)},
                   {"SELECT COUNT(*) FROM stock_movements WHERE created_at >= ? AND created_at < ?", bounds(period)}}),
          products_(activeProducts(db, static_cast<std::int64_t>(ControlReport::listedProducts))),
          documents_(db,
                     "SELECT d.id, d.type, d.created_at, sup.name, d.note, "
                     "(SELECT COUNT(*) FROM document_items di WHERE di.document_id = d.id), "
                     "(SELECT TOTAL(ABS(di.qty)) FROM document_items di WHERE di.document_id = d.id), d.total_minor, "
                     "d.status FROM documents d LEFT JOIN suppliers sup ON sup.id = d.supplier_id "
                     "WHERE d.created_at >= ? AND d.created_at < ? ORDER BY d.created_at DESC, d.id DESC",
                     bounds(period),
                     [](const SqliteStatement& r) {
                         return PlainDocument{integerAt(r, 0), r.text(1),    r.text(2),       r.text(3), r.text(4),
                                              integerAt(r, 5), realAt(r, 6), integerAt(r, 7), r.text(8)};
                     }),
          employees_(db,
                     "SELECT e.name, COUNT(*), SUM(s.total_minor) AS revenue, SUM(s.total_minor - s.cost_total_minor) "
                     "FROM sales s JOIN employees e ON e.id = s.employee_id "
                     "WHERE s.created_at >= ? AND s.created_at < ? AND s.returned_at IS NULL "
                     "GROUP BY e.id, e.name ORDER BY revenue DESC, e.name",
                     bounds(period),
                     [](const SqliteStatement& r) {
                         return PlainEmployee{r.text(0), integerAt(r, 1), integerAt(r, 2), integerAt(r, 3)};
                     }),
          cash_(db,
                "SELECT c.created_at, c.type, c.amount_minor, c.note, e.name "
                "FROM cash_movements c LEFT JOIN employees e ON e.id = c.employee_id "
                "WHERE c.created_at >= ? AND c.created_at < ? ORDER BY c.created_at DESC, c.id DESC LIMIT 500",
                bounds(period),
                [](const SqliteStatement& r) {
                    return PlainCash{r.text(0), r.text(1), integerAt(r, 2), r.text(3), r.text(4)};
                }),
          movements_(
              db,
              "SELECT m.created_at, COALESCE(p.name, NULLIF(m.product_name, ''), 'Товар удалён'), m.type, m.qty, "
              "m.reason FROM stock_movements m LEFT JOIN products p ON p.id = m.product_id "
              "WHERE m.created_at >= ? AND m.created_at < ? ORDER BY m.created_at DESC, m.id DESC LIMIT 500",
              bounds(period), [](const SqliteStatement& r) {
                  return PlainMovement{r.text(0), r.text(1), r.text(2), realAt(r, 3), r.text(4)};
              }) {}

    void run() {
        db_.exec("BEGIN");
        benchmark::DoNotOptimize(products_.run());
        benchmark::DoNotOptimize(documents_.run());
        benchmark::DoNotOptimize(employees_.run());
        benchmark::DoNotOptimize(cash_.run());
        benchmark::DoNotOptimize(movements_.run());
        summary_.run();
        counts_.run();
        db_.exec("COMMIT");
    }

private:
    static std::vector<SqlValue> bounds(const Period& period) { return {period.sqlStart(), period.sqlEnd()}; }

    SqliteConnection& db_;
    BareQueries summary_;
    BareQueries counts_;
    PlainRows<PlainProduct> products_;
    PlainRows<PlainDocument> documents_;
    PlainRows<PlainEmployee> employees_;
    PlainRows<PlainCash> cash_;
    PlainRows<PlainMovement> movements_;
};

void BM_ControlReportOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    // The first report starts the search index's build; the bound reads the index once it is open.
    benchmark::DoNotOptimize(shop.repository().controlReports().controlReport(kJune1, kJuly1));
    shop.repository().products().waitForSearchIndex();
    benchmark::DoNotOptimize(shop.repository().controlReports().controlReport(kJune1, kJuly1));
    PlainControlReport bound(shop.database().db(), Period::days(kJune1, kJuly1));
    interleaved(
        state, "controlReport",
        [&] { benchmark::DoNotOptimize(shop.repository().controlReports().controlReport(kJune1, kJuly1)); },
        [&] { bound.run(); }, 1.3);
}
BENCHMARK(BM_ControlReportOver31Days)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListAllActiveProducts(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // The first listing starts the search index's build; the bound reads the index once it is open.
    benchmark::DoNotOptimize(shop.repository().products().listProducts());
    shop.repository().products().waitForSearchIndex();
    benchmark::DoNotOptimize(shop.repository().products().listProducts());
    PlainRows<PlainProduct> bound = activeProducts(shop.database().db());
    interleaved(
        state, "listProducts", [&] { benchmark::DoNotOptimize(shop.repository().products().listProducts()); },
        [&] { benchmark::DoNotOptimize(bound.run()); }, 1.3);
}
BENCHMARK(BM_ListAllActiveProducts)->Unit(benchmark::kMillisecond)->Iterations(5);

struct PlainSale {
    std::int64_t id, total, cost;
    std::string paymentMethod;
    std::int64_t changeDue;
    std::string createdAt, returnedAt;
};

void BM_ListSalesOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    const Period period = Period::days(kJune1, kJuly1);
    PlainRows<PlainSale> bound(
        shop.database().db(),
        "SELECT id, total_minor, cost_total_minor, payment_method, change_due_minor, created_at, returned_at "
        "FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id DESC",
        {period.sqlStart(), period.sqlEnd()}, [](const SqliteStatement& r) {
            return PlainSale{integerAt(r, 0), integerAt(r, 1), integerAt(r, 2), r.text(3),
                             integerAt(r, 4), r.text(5),       r.text(6)};
        });
    interleaved(
        state, "listSales", [&] { benchmark::DoNotOptimize(shop.repository().sales().listSales(kJune1, kJuly1)); },
        [&] { benchmark::DoNotOptimize(bound.run()); }, 1.5);
}
BENCHMARK(BM_ListSalesOver31Days)->Unit(benchmark::kMillisecond)->Iterations(10);

struct PlainStock {
    std::int64_t id;
    std::string name;
    double stock;
    std::string unit;
    std::int64_t avgCost;
    std::string lastSold;
};

// Rows and the positions that put them in name order, by the names' collation keys made once into
// one buffer, equal names by id: the least an ordered list of names costs.
template <typename Row>
std::vector<std::size_t> inNameOrder(const NameSortKeys& keys, const std::vector<Row>& rows) {
    struct Entry {
        std::size_t keyAt, keyLength;
        std::int64_t id;
        std::size_t row;
    };
    std::string buffer;
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = buffer.size();
        keys.appendTo(buffer, rows[i].name);
        entries.push_back({at, buffer.size() - at, rows[i].id, i});
    }
    const auto keyOf = [&](const Entry& e) { return std::string_view(buffer).substr(e.keyAt, e.keyLength); };
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        const int byKey = keyOf(x).compare(keyOf(y));
        return byKey != 0 ? byKey < 0 : x.id < y.id;
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry& e : entries) order.push_back(e.row);
    return order;
}

void BM_SlowMovers(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    SqliteConnection& db = shop.database().db();
    const std::string cutoff = Period::formatForSql(ReportsShop::kNow - 60 * 86400);
    // What any answer from the stored last-sale times must do: look for lines whose quantities may
    // not add up (none here, read through their partial index), read the active products in stock
    // not sold since the cut-off, each into a plain struct, and put them in name order.
    PlainRows<std::int64_t> oddLines(
        db, "SELECT DISTINCT product_id FROM sale_items WHERE qty <= 0 OR typeof(qty) NOT IN ('integer', 'real')", {},
        [](const SqliteStatement& r) { return integerAt(r, 0); });
    PlainRows<PlainStock> products(db,
                                   "SELECT id, name, stock, unit, avg_cost_minor, last_sold_at FROM products "
                                   "WHERE archived = 0 AND stock > 0 AND (last_sold_at IS NULL OR last_sold_at < ?)",
                                   {cutoff}, [](const SqliteStatement& r) {
                                       return PlainStock{integerAt(r, 0), r.text(1),       realAt(r, 2),
                                                         r.text(3),       integerAt(r, 4), r.text(5)};
                                   });
    const NameSortKeys keys;
    const auto read = [&](bool ordered) {
        db.exec("BEGIN");
        benchmark::DoNotOptimize(oddLines.run());
        const std::vector<PlainStock> rows = products.run();
        db.exec("COMMIT");
        if (ordered) benchmark::DoNotOptimize(inNameOrder(keys, rows));
        benchmark::DoNotOptimize(rows);
    };
    // All of them read the products table, which the first call brings into the cache.
    benchmark::DoNotOptimize(shop.repository().reports().slowMovers());
    double operationMs = 0;
    double boundMs = 0;
    double unorderedMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(shop.repository().reports().slowMovers());
        operationMs += millisecondsSince(start);
        start = Clock::now();
        read(true);
        boundMs += millisecondsSince(start);
        start = Clock::now();
        read(false);
        unorderedMs += millisecondsSince(start);
    }
    const double runs = static_cast<double>(state.iterations());
    // Beside it the same rows left unordered: what the order costs. Written first, so that the
    // ratio counter left standing is the target's.
    const std::string beside =
        againstBound(state, "slowMovers", operationMs / runs, "unordered", unorderedMs / runs, 0);
    state.SetLabel(againstBound(state, "slowMovers", operationMs / runs, "bound", boundMs / runs, 1.5) + "; " + beside +
                   "; " + againstLimit(state, "slowMovers", operationMs / runs, 500, "ms"));
}
BENCHMARK(BM_SlowMovers)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TurnoverOf10000ProductsForJune(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    const Period period = Period::days(kJune1, kJuly1 - 86400);
    BareQueries bound(shop.database().db(),
                      {{"SELECT product_id, TOTAL(CASE WHEN created_at < ? THEN qty END), "
                        "TOTAL(CASE WHEN created_at >= ? AND qty > 0 THEN qty END), "
                        "TOTAL(CASE WHEN created_at >= ? AND qty < 0 THEN -qty END) "
                        "FROM stock_movements NOT INDEXED WHERE created_at < ? GROUP BY product_id",
                        {period.sqlStart(), period.sqlStart(), period.sqlStart(), period.sqlEnd()}}});
    interleaved(
        state, "turnoverReport",
        [&] { benchmark::DoNotOptimize(shop.repository().reports().turnoverReport(kJune1, kJuly1 - 86400)); }, bound,
        3.0);
}
BENCHMARK(BM_TurnoverOf10000ProductsForJune)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProfitReportOverAYear(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    const Period period = Period::days(kJan1, kDec31);
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    // What the profit figures themselves read: sales and returns, write-offs, expenses, cash.
    Queries queries = salesAndReturnsQueries(period);
    queries.insert(queries.end(),
                   {
                       {"SELECT SUM(total_minor) FROM documents WHERE type = 'writeoff' AND status = 'posted' "
                        "AND created_at >= ? AND created_at < ?",
                        bounds},
                       {"SELECT SUM(amount_minor) FROM expenses WHERE spent_at >= ? AND spent_at < ?", bounds},
                       {"SELECT SUM(CASE WHEN amount_minor > 0 THEN amount_minor END), "
                        "SUM(CASE WHEN amount_minor < 0 THEN amount_minor END) FROM cash_movements "
                        "WHERE created_at >= ? AND created_at < ?",
                        bounds},
                   });
    BareQueries bound(shop.database().db(), queries);
    interleaved(
        state, "profitReport",
        [&] { benchmark::DoNotOptimize(shop.repository().expenses().profitReport(kJan1, kDec31)); }, bound, 0);
}
BENCHMARK(BM_ProfitReportOverAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kavro::bench
