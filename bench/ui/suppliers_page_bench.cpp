// The suppliers page on a shop of 500 suppliers with 20 000 posted documents and 20 000 payments:
// the page built and drawn with its list and the accounts of the rows in view, and the fresh load
// it asks for on every visit through the background reads, timed alternately with its bound, the
// least work that gives what the page shows, in raw SQL on statements prepared once: the active
// suppliers' cards in name order, every supplier's account summed over the posted documents and
// the payments (read along their table), each listed one's balance, and the open ones largest
// first.

#include <QApplication>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/printing_service.h"
#include "partners_shop.h"
#include "ui/core/registry/service_registry.h"
#include "ui/features/suppliers/suppliers_view.h"
#include "ui/no_printing.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/with_application.h"

namespace kavro::bench {
namespace {

constexpr double kTargetRatio = 1.3;
constexpr double kFrameBudgetMs = 100;

// The page's reads as raw SQL, each row read by position into plain values.
class SuppliersPageBound {
public:
    explicit SuppliersPageBound(SqliteConnection& db)
        : cards_(db.prepare("SELECT * FROM suppliers WHERE archived = 0 ORDER BY name COLLATE RUNOCASE, id")),
          documents_(db.prepare("SELECT supplier_id, TOTAL(CASE WHEN type = 'receipt' THEN total_minor END), "
                                "TOTAL(CASE WHEN type = 'supplier_return' THEN total_minor END), "
                                "TOTAL(CASE WHEN type = 'receipt' AND due_date < ?1 THEN total_minor END), "
                                "MIN(CASE WHEN type = 'receipt' AND due_date < ?1 THEN due_date END) FROM documents "
                                "WHERE supplier_id IS NOT NULL AND status = 'posted' "
                                "AND type IN ('receipt', 'supplier_return') GROUP BY supplier_id")),
          payments_(db.prepare("SELECT supplier_id, kind, TOTAL(amount_minor) FROM supplier_payments NOT INDEXED "
                               "GROUP BY supplier_id, kind")) {}

    void run() {
        struct Sums {
            double receipts = 0, returns = 0, pastDue = 0, paid = 0;
            std::optional<std::string> oldestDue;
        };
        struct Account {
            std::int64_t id;
            double balance, overdue;
        };
        // Every column as its text, the id as a number.
        std::vector<std::vector<std::string>> cards;
        std::vector<std::int64_t> ids;
        while (cards_.step()) {
            std::vector<std::string>& card = cards.emplace_back();
            const int columns = cards_.columnCount();
            card.reserve(static_cast<std::size_t>(columns));
            for (int column = 1; column < columns; ++column) card.push_back(cards_.text(column));
            ids.push_back(cards_.column(0).integer());
        }
        cards_.reset();
        std::unordered_map<std::int64_t, Sums> sums;
        documents_.bindAll({Period::formatForSql(AppClock().now())});
        while (documents_.step()) {
            Sums& s = sums[documents_.column(0).integer()];
            s.receipts = documents_.column(1).toDouble().value_or(0);
            s.returns = documents_.column(2).toDouble().value_or(0);
            s.pastDue = documents_.column(3).toDouble().value_or(0);
            if (const std::optional<std::string_view> due = documents_.textView(4)) s.oldestDue = std::string(*due);
        }
        documents_.reset();
        while (payments_.step()) {
            const double amount = payments_.column(2).toDouble().value_or(0);
            const std::optional<std::string_view> kind = payments_.textView(1);
            // A refund and an adjustment raise the debt; a payment and an advance lower it.
            const bool raises = kind && (*kind == "refund" || *kind == "adjustment");
            sums[payments_.column(0).integer()].paid += raises ? -amount : amount;
        }
        payments_.reset();
        std::vector<Account> accounts;
        std::vector<Account> open;
        for (const std::int64_t id : ids) {
            const auto it = sums.find(id);
            const Sums s = it == sums.end() ? Sums{} : it->second;
            const double balance = s.receipts - s.returns - s.paid;
            accounts.push_back({id, balance, balance > 0 ? std::min(balance, s.pastDue) : 0});
            if (accounts.back().balance != 0) open.push_back(accounts.back());
        }
        std::stable_sort(open.begin(), open.end(),
                         [](const Account& a, const Account& b) { return a.balance > b.balance; });
        benchmark::DoNotOptimize(cards);
        benchmark::DoNotOptimize(accounts);
        benchmark::DoNotOptimize(open);
    }

private:
    SqliteStatement cards_;
    SqliteStatement documents_;
    SqliteStatement payments_;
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
    SuppliersPageBound bound(shop.database().db());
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
        bound.run();
        boundMs += millisecondsSince(start);
    }
    const double runs = static_cast<double>(state.iterations());
    const std::string ratio =
        againstBound(state, "page with its load", pageMs / runs, "raw SQL", boundMs / runs, kTargetRatio);
    state.SetLabel(ratio + "; " + againstLimit(state, "worst open", worstMs, kFrameBudgetMs, "ms"));
}
BENCHMARK(BM_SuppliersPageOpens)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) { return kavro::bench::runWithApplication(argc, argv); }
