// The reports view model's load over the default 31 days of the grown shop, from the call to the
// figures delivered, against the least work that gives the same figures, interleaved call by call,
// and how long the call itself holds the UI thread; and the program's start on that shop: the
// window on screen, the login screen shown, every load delivered and the longest the UI thread
// went without taking its events meanwhile.

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>
#include <malloc.h>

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
#include "data/services/printing/print_service.h"
#include "partners_shop.h"
#include "report_bounds.h"
#include "reports_shop.h"
#include "seeded_database.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/platform_services.h"
#include "ui/core/platform/url_opener.h"
#include "ui/core/registry/service_registry.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/reports_view_model.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double millisecondsSince(Clock::time_point start) { return since(start) * 1e3; }

// The longest stretch the UI thread spends away from its events while it runs the loop: a timer
// that should fire every few milliseconds notes the longest gap between two of its ticks.
class UiStallMeter {
public:
    UiStallMeter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        last_ = Clock::now();
        timer_.start();
    }
    double longestMs() const { return longest_; }

private:
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// The most heap the process holds while the loop runs, above what it held when the meter was
// made: sampled on the UI thread every few milliseconds, the worker threads' arenas included.
class HeapMeter {
public:
    HeapMeter() : base_(inUse()) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { peak_ = std::max(peak_, inUse()); });
        timer_.start();
    }
    double growthMb() const { return static_cast<double>(std::max(peak_, base_) - base_) / (1024.0 * 1024.0); }

private:
    static std::size_t inUse() {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    QTimer timer_;
    std::size_t base_;
    std::size_t peak_ = 0;
};

// The load against the least work that gives its figures, prepared once on the UI thread's own
// connection: the control report's rows and summary read by position (which the model's summary
// is), the period's sales read newest first with the first ones kept and the rest counted and
// totalled, the ABC groups classed with the first names kept, and the slow movers in name order.
void BM_ReportsViewModelLoad(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // Late December 2025: the default period then covers the shop's busiest last 31 days.
    AppClock::FixedNow now(ReportsShop::kNow - 86400);
    KavroRepository& repository = shop.repository();
    BackgroundReads reads(shop.database());
    ReportsViewModel model(repository, reads, nullptr);
    const Period period = Period::days(model.start(), model.end());
    // The bound's product list reads the search index, which the first listing builds.
    benchmark::DoNotOptimize(repository.products().listProducts());
    repository.products().waitForSearchIndex();
    SqliteConnection& db = shop.database().db();
    PlainControlReport control(db, period);
    NewestSalesBound sales(db, period, ReportsViewModel::recentLimit);
    AbcBound abc(db, period, ReportsViewModel::listedAbcRows);
    SlowMoversBound slowMovers(db, Period::formatForSql(AppClock().now() - 60 * 86400));
    double seconds = 0;
    double rawSeconds = 0;
    double callMs = 0;
    for (auto _ : state) {
        Clock::time_point at = Clock::now();
        model.load();
        callMs = std::max(callMs, millisecondsSince(at));
        reads.waitIdle();
        seconds += since(at);
        at = Clock::now();
        control.run();
        sales.run();
        abc.run();
        slowMovers.run(true);
        rawSeconds += since(at);
    }
    reportAgainstBound(state, "ReportsViewModel::load", seconds, rawSeconds, 1.3);
    state.counters["ui_thread_ms"] = callMs;
}
BENCHMARK(BM_ReportsViewModelLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

class ShopFolder : public DirectoryProvider {
public:
    explicit ShopFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string applicationSupportDirectory() const override { return folder_; }
    std::string temporaryDirectory() const override { return folder_; }
    std::string homeDirectory() const override { return {}; }

private:
    std::string folder_;
};

class NoPrinters : public PrintService {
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

class NoUrls : public UrlOpener {
public:
    bool openUrl(const std::string&) override { return false; }
};

// Counts the moment start-up asks for the data folder: the step that opens the database, which
// it takes once the window shows that step.
class TimedShopFolder : public ShopFolder {
public:
    using ShopFolder::ShopFolder;
    std::string applicationSupportDirectory() const override {
        if (!asked) asked = Clock::now();
        return ShopFolder::applicationSupportDirectory();
    }
    mutable std::optional<Clock::time_point> asked;
};

// Start-up on a shop in `folder`: the window on screen (target 0.5 s), the login screen shown
// (target 2 s), every first load delivered, and the longest the UI thread went without its events
// between the login screen and the last load (target 100 ms).
void measureStartUp(benchmark::State& state, const std::filesystem::path& shopFolder) {
    TimedShopFolder folder(shopFolder.string());
    NoPrinters printing;
    NoUrls urls;
    const PlatformServices platform{&folder, &printing, &urls};
    double shownMs = 0;
    double loginMs = 0;
    double loadedMs = 0;
    double stallMs = 0;
    double heapMb = 0;
    for (auto _ : state) {
        folder.asked.reset();
        const HeapMeter heap;
        const Clock::time_point at = Clock::now();
        std::unique_ptr<QWidget> window = kavro::main(platform);
        auto* app = qobject_cast<KavroApp*>(window.get());
        if (app == nullptr || app->failure() != nullptr || app->home() == nullptr ||
            app->home()->objectName() != "loginView") {
            state.SkipWithError("start-up did not end on the login screen");
            break;
        }
        loginMs += millisecondsSince(at);
        if (folder.asked) shownMs += std::chrono::duration<double, std::milli>(*folder.asked - at).count();
        {
            UiStallMeter meter;
            app->registry().get<BackgroundReads>().waitIdle();
            stallMs = std::max(stallMs, meter.longestMs());
        }
        loadedMs += millisecondsSince(at);
        heapMb = std::max(heapMb, heap.growthMb());
        window.reset();
        QCoreApplication::processEvents();
    }
    const auto perStart = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["window_shown_ms"] = perStart(shownMs);
    state.counters["login_ms"] = perStart(loginMs);
    state.counters["loads_done_ms"] = perStart(loadedMs);
    state.counters["longest_ui_stall_ms"] = stallMs;
    // The process's own memory (Qt, fonts, the page caches) comes on top: about 50 MB.
    state.counters["heap_growth_peak_mb"] = heapMb;
    state.counters["within_targets"] = perStart(shownMs) <= 500 && perStart(loginMs) <= 2000 && stallMs <= 100 ? 1 : 0;
}

// On the grown shop of the reports (10^4 products, 10^6 sale lines).
void BM_StartUpToLoginScreen(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // The program refuses a data folder another connection holds; this benchmark runs last.
    shop.release();
    // As in the load above: the default period then covers the shop's busiest 31 days.
    AppClock::FixedNow now(ReportsShop::kNow - 86400);
    measureStartUp(state, shop.folder());
}
BENCHMARK(BM_StartUpToLoginScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

// On seeded shops of 10^5 products with 3·10^5 sale lines and of 3·10^5 products with 10^6.
void BM_StartUpOnSeededShop(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const double saleLines = static_cast<double>(state.range(1));
    SeededDatabase& shop = SeededDatabase::shared(
        {.products = products, .receiptsPerProduct = saleLines / 3.0 / static_cast<double>(products)});
    shop.close();
    measureStartUp(state, shop.folder());
    shop.open();
}
BENCHMARK(BM_StartUpOnSeededShop)
    ->Args({100'000, 300'000})
    ->Args({300'000, 1'000'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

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

// The toolkit's application lives on this stack for the whole run, so it goes before the
// toolkit's own statics at exit.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
