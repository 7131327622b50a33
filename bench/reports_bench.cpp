// The owner's evening reports over the grown shop of reports_shop.h, each against the bare
// aggregate queries that read the same rows, prepared once and stepped in the same process,
// interleaved with the operation call by call.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/services/database/database_service.h"
#include "reports_shop.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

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
            {"SELECT SUM(b.qty_left * b.cost_minor) FROM stock_batches b JOIN products p ON p.id = b.product_id "
             "WHERE b.qty_left > 0",
             {}},
        });
    return queries;
}

// Runs the operation and the bound one after the other, each timed, and prints their ratio.
void interleaved(benchmark::State& state, const std::function<void()>& operation, BareQueries& bound, double target) {
    double operationMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        operation();
        operationMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        bound.run();
        boundMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["operation_ms"] = operationMs / runs;
    state.counters["bound_ms"] = boundMs / runs;
    state.counters["ratio"] = operationMs / boundMs;
    state.SetLabel("ratio to bare SQL " + std::to_string(operationMs / boundMs) +
                   (target > 0 ? " (target " + std::to_string(target) + ")" : std::string()));
}

void BM_ReportSummaryOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    BareQueries bound(shop.database().db(), summaryQueries(Period::days(kJune1, kJuly1)));
    interleaved(
        state, [&] { benchmark::DoNotOptimize(shop.repository().reports().reportSummary(kJune1, kJuly1)); }, bound,
        1.5);
}
BENCHMARK(BM_ReportSummaryOver31Days)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ControlReportOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    const Period period = Period::days(kJune1, kJuly1);
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    Queries queries = summaryQueries(period);
    queries.insert(
        queries.end(),
        {
            {"SELECT COUNT(*), TOTAL(ABS(di.qty)), MAX(sup.name), MAX(d.note), TOTAL(d.total_minor) FROM documents d "
             "LEFT JOIN suppliers sup ON sup.id = d.supplier_id LEFT JOIN document_items di ON di.document_id = d.id "
             "WHERE d.created_at >= ? AND d.created_at < ?",
             bounds},
            {"SELECT e.name, COUNT(*), SUM(s.total_minor), SUM(s.total_minor - s.cost_total_minor) FROM sales s "
             "JOIN employees e ON e.id = s.employee_id WHERE s.created_at >= ? AND s.created_at < ? "
             "AND s.returned_at IS NULL GROUP BY e.id",
             bounds},
            {"SELECT COUNT(*), SUM(c.amount_minor), MAX(c.type), MAX(c.note), MAX(c.created_at), MAX(e.name) "
             "FROM cash_movements c LEFT JOIN employees e ON e.id = c.employee_id "
             "WHERE c.created_at >= ? AND c.created_at < ?",
             bounds},
            {"SELECT COUNT(*), TOTAL(m.qty), MAX(m.type), MAX(m.reason), MAX(m.created_at), MAX(p.name) "
             "FROM stock_movements m LEFT JOIN products p ON p.id = m.product_id "
             "WHERE m.created_at >= ? AND m.created_at < ?",
             bounds},
            {"SELECT COUNT(*), MAX(name), TOTAL(stock) FROM products WHERE archived = 0", {}},
        });
    BareQueries bound(shop.database().db(), queries);
    interleaved(
        state, [&] { benchmark::DoNotOptimize(shop.repository().controlReports().controlReport(kJune1, kJuly1)); },
        bound, 1.5);
}
BENCHMARK(BM_ControlReportOver31Days)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SlowMoversOver10000Products(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    BareQueries bound(shop.database().db(),
                      {{"SELECT si.product_id, TOTAL(si.qty) FROM sales s CROSS JOIN sale_items si "
                        "ON si.sale_id = s.id WHERE s.created_at >= ? GROUP BY si.product_id",
                        {Period::formatForSql(ReportsShop::kNow - 60 * 86400)}}});
    interleaved(
        state, [&] { benchmark::DoNotOptimize(shop.repository().reports().slowMovers()); }, bound, 3.0);
}
BENCHMARK(BM_SlowMoversOver10000Products)->Unit(benchmark::kMillisecond)->Iterations(10);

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
        state, [&] { benchmark::DoNotOptimize(shop.repository().reports().turnoverReport(kJune1, kJuly1 - 86400)); },
        bound, 3.0);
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
        state, [&] { benchmark::DoNotOptimize(shop.repository().expenses().profitReport(kJan1, kDec31)); }, bound, 0);
}
BENCHMARK(BM_ProfitReportOverAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kavro::bench
