// The stock page and the document dialog on a shop of 100 000 products and about a million stock
// movements: the month's turnover set against one grouped pass over the journal rows it needs,
// the stock view model's load through the background reads, the page on screen with its figures,
// the movement filter switched, and one keystroke in the document dialog's product search.

#include <QApplication>
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/print_service.h"
#include "data/services/printing/printing_service.h"
#include "seeded_database.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/features/documents/document_products_model.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QApplication& application() {
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

// Five receipts of goods and five sale lines a product: about a million journal rows.
SeededDatabase& shop() {
    return SeededDatabase::shared(
        {.products = 100'000, .batchesPerProduct = 5.0, .receiptsPerProduct = 1.7, .linesPerReceipt = 3});
}

struct StockPage {
    static StockPage& instance() {
        static StockPage page;
        return page;
    }
    BackgroundReads reads{shop().database()};
    StockViewModel stock{shop().repository(), reads};
    ServiceRegistry registry;

private:
    StockPage() {
        application();
        registry.provide(stock);
        stock.load();
        reads.waitIdle();
    }
};

// One pass over the journal rows before the period's end, grouped by product: what any
// turnover of the period has to read.
double groupedPassMs(Instant first, Instant last) {
    const Period period = Period::days(first, last);
    SqliteConnection& db = shop().database().db();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(db.query("SELECT product_id, TOTAL(CASE WHEN created_at < ? THEN qty END), "
                                      "TOTAL(CASE WHEN created_at >= ? THEN qty END) FROM stock_movements NOT INDEXED "
                                      "WHERE created_at < ? AND product_id IS NOT NULL GROUP BY product_id",
                                      {period.sqlStart(), period.sqlStart(), period.sqlEnd()})
                                 .size());
    return msSince(start);
}

void BM_MonthTurnover(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    const Instant first = page.stock.start();
    const Instant last = page.stock.end();
    double turnover = 0;
    double pass = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(shop().repository().reports().turnoverReport(first, last).size());
        turnover += msSince(start);
        pass += groupedPassMs(first, last);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["movements"] = static_cast<double>(shop().counts().movements);
    state.counters["turnover_ms"] = turnover / n;
    state.counters["grouped_pass_ms"] = pass / n;
    state.counters["ratio"] = turnover / pass;
    state.counters["within_1s"] = turnover / n < 1000 ? 1 : 0;
}
BENCHMARK(BM_MonthTurnover)->Unit(benchmark::kMillisecond)->Iterations(3);

// From asking to the figures delivered on the UI thread: the page shows "Загрузка…" meanwhile.
void BM_StockViewModelLoad(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    for (auto _ : state) {
        page.stock.load();
        page.reads.waitIdle();
    }
}
BENCHMARK(BM_StockViewModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The page built and drawn once with the figures the view model holds.
void BM_StockPageOnScreen(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        StockReportView view(page.registry);
        view.resize(1100, 760);
        benchmark::DoNotOptimize(view.grab().width());
        total += msSince(start);
        state.PauseTiming();
        page.reads.waitIdle();  // the load its showing asked for
        state.ResumeTiming();
    }
    const double ms = total / static_cast<double>(state.iterations());
    state.counters["page_ms"] = ms;
    state.counters["within_100ms"] = ms < 100 ? 1 : 0;
}
BENCHMARK(BM_StockPageOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MovementFilterSwitch(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    StockReportView view(page.registry);
    view.resize(1100, 760);
    bool on = page.stock.onlyWithMovement();
    for (auto _ : state) {
        on = !on;
        page.stock.toggleOnlyWithMovement(on);
        benchmark::DoNotOptimize(view.turnoverModel().rowCount());
    }
    state.counters["reads_queued"] = page.reads.pending();
    page.reads.waitIdle();
}
BENCHMARK(BM_MovementFilterSwitch)->Unit(benchmark::kMillisecond);

// One letter typed into the dialog's search: the first page of the matching goods read.
void BM_DocumentSearchKeystroke(benchmark::State& state) {
    KavroRepository& repository = shop().repository();
    // Read where it is asked, so that a key's figure is the read and the rows it shows.
    DocumentProductsModel model([&repository](const std::string& text, QObject*, PageRead read) {
        read.deliver(repository.products().listProductsPage(false, text, read.offset, read.limit));
    });
    const char* texts[] = {"м", "мо", "мол", "моло"};
    double total = 0;
    double worst = 0;
    int typed = 0;
    for (auto _ : state) {
        for (const char* text : texts) {
            const auto start = Clock::now();
            model.setSearch(text);
            benchmark::DoNotOptimize(model.rowCount());
            const double ms = msSince(start);
            total += ms;
            worst = std::max(worst, ms);
            ++typed;
        }
    }
    state.counters["keystroke_ms"] = total / typed;
    state.counters["worst_ms"] = worst;
    state.counters["within_16ms"] = worst < 16 ? 1 : 0;
}
BENCHMARK(BM_DocumentSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// Nothing is printed here; the page only needs the service to exist.
class NoPrinting : public PrintService {
public:
    bool canListPrinters() const override { return false; }
    std::vector<PrinterRecord> printers() const override { return {}; }
    bool printWithDialog(const std::string&, const PrintPageFormat&, const LayoutFunction&, bool) override {
        return false;
    }
    bool printDirect(const PrinterRecord&, const std::string&, const PrintPageFormat&, const LayoutFunction&,
                     bool) override {
        return false;
    }
};

// The warehouse page with the 500 newest documents the inventory holds, built and drawn once.
void BM_DocumentsPageOnScreen(benchmark::State& state) {
    application();
    KavroRepository& repository = shop().repository();
    NoPrinting printer;
    PrintingService printing(printer);
    FormPrintService forms(printing);
    BackgroundReads reads(shop().database());
    InventoryViewModel inventory(repository, reads);
    inventory.load();
    SessionViewModel session(repository);
    ServiceRegistry registry;
    registry.provide(repository);
    registry.provide(inventory);
    registry.provide(session);
    registry.provide(forms);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        DocumentsView view(registry);
        view.resize(1100, 760);
        benchmark::DoNotOptimize(view.grab().width());
        total += msSince(start);
    }
    const double ms = total / static_cast<double>(state.iterations());
    state.counters["documents"] = static_cast<double>(inventory.documents()->size());
    state.counters["page_ms"] = ms;
    state.counters["within_100ms"] = ms < 100 ? 1 : 0;
}
BENCHMARK(BM_DocumentsPageOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kavro::bench
