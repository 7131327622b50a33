// The taxes page's load for a year of 1 000 000 rows of sales consumption, and the money page's
// load for a month of the same shop, each through the background reads and back on the UI thread,
// against the tax service's and the expenses repository's own calls for the same figures.

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "tax_shop.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/taxes_view_model.h"

namespace kavro::bench {
namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Times the load and its bound turn by turn, each going first every other turn, so that neither
// always finds the caches the other has just warmed.
template <class Load, class Bound>
void interleave(benchmark::State& state, Load load, Bound bound, double& loadMs, double& boundMs) {
    bool loadFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point at = Clock::now();
            if (loadFirst == (turn == 0)) {
                load();
                loadMs += millisecondsSince(at);
            } else {
                bound();
                boundMs += millisecondsSince(at);
            }
        }
        loadFirst = !loadFirst;
    }
}

// The shop's regime for the time of a benchmark; the shop is kept between runs, so it is put back.
class RegimeFor {
public:
    RegimeFor(TaxService& tax, TaxRegime regime) : tax_(tax), saved_(tax.profile()) {
        tax_.saveProfile(BusinessForm::ip, true, regime);
    }
    ~RegimeFor() { tax_.saveProfile(saved_.businessForm(), saved_.hasEmployees(), saved_.regime()); }

private:
    TaxService& tax_;
    TaxProfile saved_;
};

void taxesLoad(benchmark::State& state, TaxRegime regime, const char* name) {
    application();
    TaxShop& shop = TaxShop::shared();
    // The last day of 2026: the default period is then the shop's whole year.
    AppClock::FixedNow now(localInstant(2026, 12, 31, 18));
    KavroRepository& repository = shop.repository();
    TaxService& tax = repository.tax();
    RegimeFor profile(tax, regime);
    BackgroundReads reads(shop.database());
    TaxesViewModel model(repository, reads);
    // Start-up's own load opens the reader and warms its cache before the page is first opened.
    model.load();
    reads.waitIdle();
    benchmark::DoNotOptimize(tax.incomeRegister(model.first(), model.last()));
    double modelMs = 0;
    double boundMs = 0;
    const Instant first = model.first();
    const Instant last = model.last();
    const auto viaModel = [&] {
        model.load();
        reads.waitIdle();
        if (!model.figures()) state.SkipWithError(model.loadError().c_str());
    };
    const auto direct = [&] {
        benchmark::DoNotOptimize(tax.profile());
        if (regime == TaxRegime::usnIncome) benchmark::DoNotOptimize(tax.usnIncomeEstimate(first, last));
        if (regime == TaxRegime::usnIncomeExpense) benchmark::DoNotOptimize(tax.usnExpenseEstimate(first, last));
        if (regime == TaxRegime::psn) benchmark::DoNotOptimize(tax.patentStatuses());
        benchmark::DoNotOptimize(tax.calendar());
        benchmark::DoNotOptimize(tax.incomeRegister(first, last));
    };
    interleave(state, viaModel, direct, modelMs, boundMs);
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(againstBound(state, name, modelMs / n, "the tax service's calls", boundMs / n, 1.5) + "; " +
                   againstLimit(state, "load", modelMs / n, 1000, "ms"));
}

void BM_TaxesViewModelLoadForAYearOnIncomeMinusExpenses(benchmark::State& state) {
    taxesLoad(state, TaxRegime::usnIncomeExpense, "TaxesViewModel::load (income minus expenses)");
}
BENCHMARK(BM_TaxesViewModelLoadForAYearOnIncomeMinusExpenses)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_TaxesViewModelLoadForAYearOnIncome(benchmark::State& state) {
    taxesLoad(state, TaxRegime::usnIncome, "TaxesViewModel::load (income)");
}
BENCHMARK(BM_TaxesViewModelLoadForAYearOnIncome)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FinanceViewModelLoadForAMonth(benchmark::State& state) {
    application();
    TaxShop& shop = TaxShop::shared();
    // 31 March 2026: the default period is then the month of March.
    AppClock::FixedNow now(localInstant(2026, 3, 31, 18));
    KavroRepository& repository = shop.repository();
    BackgroundReads reads(shop.database());
    FinanceViewModel model(repository, reads);
    model.load();
    reads.waitIdle();
    benchmark::DoNotOptimize(repository.expenses().profitReport(model.start(), model.end()));
    double modelMs = 0;
    double boundMs = 0;
    const auto viaModel = [&] {
        model.load();
        reads.waitIdle();
        if (!model.report()) state.SkipWithError(model.loadError().c_str());
    };
    const auto direct = [&] {
        benchmark::DoNotOptimize(repository.expenses().expenseCategories());
        benchmark::DoNotOptimize(repository.expenses().listExpenses(model.start(), model.end()));
        benchmark::DoNotOptimize(repository.expenses().profitReport(model.start(), model.end()));
    };
    interleave(state, viaModel, direct, modelMs, boundMs);
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(againstBound(state, "FinanceViewModel::load", modelMs / n, "the expenses repository's calls",
                                boundMs / n, 1.5) +
                   "; " + againstLimit(state, "load", modelMs / n, 200, "ms"));
}
BENCHMARK(BM_FinanceViewModelLoadForAMonth)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace kavro::bench
