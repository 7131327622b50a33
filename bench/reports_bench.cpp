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
#include "report_bounds.h"
#include "reports_shop.h"

namespace kavro::bench {
namespace {

// June 2025 (31 days with 1 July) and the whole of 2025, as UTC days.
constexpr Instant kJune1 = 1748736000;
constexpr Instant kJuly1 = 1751328000;
constexpr Instant kJan1 = 1735689600;
constexpr Instant kDec31 = 1767139200;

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

void BM_ReportSummaryOver31Days(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    // Its aggregates, and every product running low read whole, as the summary lists them all.
    BareQueries aggregates(shop.database().db(), summaryQueries(Period::days(kJune1, kJuly1), false));
    PlainRows<PlainProduct> lowStock = lowStockProducts(shop.database().db());
    interleaved(
        state, "reportSummary",
        [&] { benchmark::DoNotOptimize(shop.repository().reports().reportSummary(kJune1, kJuly1)); },
        [&] {
            aggregates.run();
            benchmark::DoNotOptimize(lowStock.run());
        },
        1.3);
}
BENCHMARK(BM_ReportSummaryOver31Days)->Unit(benchmark::kMillisecond)->Iterations(10);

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
    ListingBound bound = ListingBound::inOrder(shop.database().db(), false, -1);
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

void BM_SlowMovers(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    AppClock::FixedNow now(ReportsShop::kNow);
    SlowMoversBound bound(shop.database().db(), Period::formatForSql(ReportsShop::kNow - 60 * 86400));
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
        bound.run(true);
        boundMs += millisecondsSince(start);
        start = Clock::now();
        bound.run(false);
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
