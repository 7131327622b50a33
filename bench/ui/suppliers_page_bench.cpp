// The suppliers page on a shop of 500 suppliers with 20 000 posted documents and 20 000 payments:
// the page built and drawn with its list and the accounts of the rows in view, and the fresh load
// it asks for on every visit through the background reads, timed alternately with its bound, the two repository reads
// the page needs (the active suppliers and their open accounts) called directly.

#include <QApplication>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/print_service.h"
#include "data/services/printing/printing_service.h"
#include "partners_shop.h"
#include "ui/core/registry/service_registry.h"
#include "ui/features/suppliers/suppliers_view.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro::bench {
namespace {

constexpr double kTargetRatio = 1.3;
constexpr double kFrameBudgetMs = 100;

// A print system with no printer: the page only needs the form service to exist.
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

void BM_SuppliersPageOpens(benchmark::State& state) {
    PartnersShop& shop = PartnersShop::shared();
    KavroRepository& repository = shop.repository();
    BackgroundReads reads(shop.database());
    SuppliersViewModel suppliers(repository, reads);
    SessionViewModel session(repository);
    NoPrinting printer;
    PrintingService printing(printer);
    FormPrintService forms(printing);
    ServiceRegistry registry;
    registry.provide(repository);
    registry.provide(suppliers);
    registry.provide(session);
    registry.provide(forms);

    // Start-up has loaded the view model before anyone opens the page.
    suppliers.load();
    reads.waitIdle();
    double pageMs = 0;
    double boundMs = 0;
    double worstMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            SuppliersView page(registry);
            page.resize(1100, 760);
            benchmark::DoNotOptimize(page.grab().width());
            // The load the page asks for on each visit, once its first frame is out.
            QCoreApplication::processEvents();
            reads.waitIdle();
        }
        const double ms = millisecondsSince(start);
        pageMs += ms;
        worstMs = std::max(worstMs, ms);

        start = Clock::now();
        benchmark::DoNotOptimize(repository.suppliers().listSuppliers().size());
        benchmark::DoNotOptimize(repository.suppliers().supplierDebts().size());
        boundMs += millisecondsSince(start);
    }
    const double runs = static_cast<double>(state.iterations());
    const std::string ratio = againstBound(state, "page with its load", pageMs / runs, "listSuppliers + supplierDebts",
                                           boundMs / runs, kTargetRatio);
    state.SetLabel(ratio + "; " + againstLimit(state, "worst open", worstMs, kFrameBudgetMs, "ms"));
}
BENCHMARK(BM_SuppliersPageOpens)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
