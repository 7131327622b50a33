// The reports view model's load over the default 31 days of the grown shop, from the call to the
// figures delivered, against the least work that gives the same figures, interleaved call by call,
// and how long the call itself holds the UI thread; and what each read of the first loads takes.
// The program's start is measured from the process start, as a user waits for it, by
// kavro_ui_startup_bench, which starts the real executable.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "partners_shop.h"
#include "report_bounds.h"
#include "reports_shop.h"
#include "seeded_database.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/with_application.h"

namespace kavro::bench {
namespace {

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The load against the least work that gives its figures, prepared once on a read connection like
// the one the load runs on (its page cache as small: a big shop's products and sale lines do not
// fit it, so each pass reads them from the file again, which the UI thread's larger cache would
// spare): the control report's rows and summary read by position (which the model's summary is),
// the period's sales read newest first with the first ones kept and the rest counted and
// totalled, the ABC groups classed with the first names kept, and the slow movers in name order.
// The same bound on the UI thread's connection shows beside it.
void BM_ReportsViewModelLoad(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // Late December 2025: the default period then covers the shop's busiest last 31 days.
    AppClock::FixedNow now(ReportsShop::kNow - 86400);
    KavroRepository& repository = shop.repository();
    BackgroundReads reads(shop.database());
    ReportsViewModel model(repository, reads, nullptr);
    const Period period = Period::days(model.start(), model.end());
    // The bound's product list reads the search index, which the first listing builds, and which
    // a listing on the reader attaches to it.
    benchmark::DoNotOptimize(repository.products().listProducts());
    repository.products().waitForSearchIndex();
    const std::unique_ptr<DatabaseService> reader = shop.database().openReader();
    KavroRepository readerRepository(*reader);
    benchmark::DoNotOptimize(readerRepository.products().listProductsPage(false, {}, 0, 1));
    const std::string cutoff = Period::formatForSql(AppClock().now() - 60 * 86400);
    struct Bound {
        PlainControlReport control;
        NewestSalesBound sales;
        AbcBound abc;
        SlowMoversBound slowMovers;
        double run() {
            const Clock::time_point at = Clock::now();
            control.run();
            sales.run();
            abc.run();
            slowMovers.run(true);
            return since(at);
        }
    };
    const auto boundOn = [&](SqliteConnection& db) {
        return Bound{PlainControlReport(db, period), NewestSalesBound(db, period, ReportsViewModel::recentLimit),
                     AbcBound(db, period, ReportsViewModel::listedAbcRows), SlowMoversBound(db, cutoff)};
    };
    Bound bound = boundOn(reader->db());
    Bound onUiConnection = boundOn(shop.database().db());
    // Start-up has loaded the figures once: the worker's reader is open and has its index.
    model.load();
    reads.waitIdle();
    // Medians of the interleaved runs: other work on the machine lands on one run or another.
    std::vector<double> loads;
    std::vector<double> bounds;
    std::vector<double> uiBounds;
    double callMs = 0;
    for (auto _ : state) {
        const Clock::time_point at = Clock::now();
        model.load();
        callMs = std::max(callMs, millisecondsSince(at));
        reads.waitIdle();
        loads.push_back(millisecondsSince(at));
        bounds.push_back(bound.run() * 1e3);
        uiBounds.push_back(onUiConnection.run() * 1e3);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    reportAgainstBound(state, "ReportsViewModel::load", median(loads), "raw SQL", median(bounds), 1.3);
    state.counters["ui_thread_ms"] = callMs;
    state.counters["raw_sql_on_ui_connection_ms"] = median(uiBounds);
    state.counters["ratio_to_raw_sql_on_ui_connection"] = median(loads) / median(uiBounds);
}
BENCHMARK(BM_ReportsViewModelLoad)->Unit(benchmark::kMillisecond)->Iterations(7);

// What each read of the first loads takes on a reader of the seeded shop, as the worker makes them.
void BM_FirstLoadReadsOnSeededShop(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const double saleLines = static_cast<double>(state.range(1));
    SeededDatabase& shop = SeededDatabase::shared(
        {.products = products, .receiptsPerProduct = saleLines / 3.0 / static_cast<double>(products)});
    std::unique_ptr<DatabaseService> reader = shop.database().openReader();
    KavroRepository repository(*reader);
    const Instant end = AppClock().now();
    const Instant start = end - 30 * 86400;
    const auto timed = [&](const char* name, const auto& read) {
        const Clock::time_point at = Clock::now();
        benchmark::DoNotOptimize(read());
        state.counters[name] = millisecondsSince(at);
    };
    for (auto _ : state) {
        timed("products_page_ms", [&] { return repository.products().listProductsPage(false, "", 0, 200).total; });
        timed("archived_page_ms", [&] { return repository.products().listProductsPage(true, "", 0, 200).total; });
        timed("documents_ms", [&] { return repository.documents().listDocuments().size(); });
        timed("suppliers_ms", [&] { return repository.suppliers().listSuppliers().size(); });
        timed("summary_ms", [&] { return repository.reports().reportSummary(start, end).receiptCount(); });
        timed("control_ms", [&] { return repository.controlReports().controlReport(start, end).products().size(); });
        timed("sales_ms", [&] { return repository.sales().listSales(start, end).size(); });
        timed("abc_ms", [&] { return repository.reports().abcAnalysis(start, end).size(); });
        timed("slow_movers_ms", [&] { return repository.reports().slowMovers().size(); });
    }
}
BENCHMARK(BM_FirstLoadReadsOnSeededShop)->Args({100'000, 300'000})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) { return kavro::bench::runWithApplication(argc, argv); }
