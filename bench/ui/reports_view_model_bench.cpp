// The reports view model's load over the default 31 days of the grown shop against the sum of
// the repository calls it makes, interleaved call by call; and the program's start on that shop,
// from opening the database to the login screen shown.

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "core/time/app_clock.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/services/printing/print_service.h"
#include "partners_shop.h"
#include "reports_shop.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/platform_services.h"
#include "ui/core/platform/url_opener.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/view_models/reports_view_model.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

QApplication& application() {
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

void BM_ReportsViewModelLoad(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // Late December 2025: the default period then covers the shop's busiest last 31 days.
    AppClock::FixedNow now(ReportsShop::kNow - 86400);
    KavroRepository& repository = shop.repository();
    ReportsViewModel model(repository, nullptr);
    const Instant start = model.start();
    const Instant end = model.end();
    double seconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        Clock::time_point at = Clock::now();
        model.load();
        seconds += since(at);
        at = Clock::now();
        benchmark::DoNotOptimize(repository.reports().reportSummary(start, end));
        benchmark::DoNotOptimize(repository.controlReports().controlReport(start, end));
        benchmark::DoNotOptimize(repository.sales().listSales(start, end));
        benchmark::DoNotOptimize(repository.reports().abcAnalysis(start, end));
        benchmark::DoNotOptimize(repository.reports().slowMovers());
        rawSeconds += since(at);
    }
    reportAgainstBound(state, "ReportsViewModel::load", seconds, rawSeconds, 1.1);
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

// Start-up on the grown shop: the database opened, every object made and loaded, the login
// screen shown. The target is 2 s.
void BM_StartUpToLoginScreen(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    // The program refuses a data folder another connection holds; this benchmark runs last.
    shop.release();
    // As in the load above: the default period then covers the shop's busiest 31 days.
    AppClock::FixedNow now(ReportsShop::kNow - 86400);
    QApplication& app = application();
    ShopFolder folder(shop.folder().string());
    NoPrinters printing;
    NoUrls urls;
    const PlatformServices platform{&folder, &printing, &urls};
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point at = Clock::now();
        std::unique_ptr<QWidget> window = kavro::main(platform);
        app.processEvents();
        seconds += since(at);
        if (qobject_cast<KavroApp*>(window.get()) == nullptr) {
            state.SkipWithError("start-up ended on the failure screen");
            break;
        }
        window.reset();
        app.processEvents();
    }
    const double perStart = seconds / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = perStart * 1e3;
    state.counters["within_2s"] = perStart <= 2.0 ? 1 : 0;
}
BENCHMARK(BM_StartUpToLoginScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kavro::bench
