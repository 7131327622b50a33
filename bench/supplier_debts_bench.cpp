// supplierDebts over 500 suppliers with 20 000 posted documents and 20 000 payments, timed
// alternately with its bound: the supplier list and the two aggregate queries (documents and
// payments grouped by supplier), prepared once, their rows folded into balances and sorted.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "partners_shop.h"

namespace kavro::bench {
namespace {

// The allowed ratio passed to reportAgainstBound together with the two summed times.
constexpr double kTargetRatio = 2.0;
using Clock = std::chrono::steady_clock;

// balance and pastDue are in minor units, like the columns they are summed from.
struct RawDebt {
    std::string name;
    std::int64_t balance = 0;
    std::int64_t pastDue = 0;
};

class RawDebtsSql {
public:
    // All three statements are prepared once, so each call to debts() only steps and folds rows.
    // The supplier list is ordered by name using the RUNOCASE collation, which the connection must
    // provide.
    explicit RawDebtsSql(SqliteConnection& db)
        : suppliers_(db.prepare("SELECT * FROM suppliers WHERE archived = 0 ORDER BY name COLLATE RUNOCASE, id")),
          documents_(db.prepare(
              "SELECT supplier_id, SUM(CASE WHEN type = 'receipt' THEN total_minor END), "
              "SUM(CASE WHEN type = 'supplier_return' THEN total_minor END), "
              "SUM(CASE WHEN type = 'receipt' AND due_date < ?1 THEN total_minor END), "
              "MIN(CASE WHEN type = 'receipt' AND due_date < ?1 THEN due_date END) FROM documents "
              "WHERE supplier_id IS NOT NULL AND status = 'posted' AND type IN ('receipt', 'supplier_return') "
              "GROUP BY supplier_id")),
          payments_(db.prepare("SELECT supplier_id, kind, SUM(amount_minor) FROM supplier_payments "
                               "GROUP BY supplier_id, kind")) {}

    // balance = receipts − supplier returns − payments, with refunds and adjustments adding back.
    // Receipts 10 000, returns 1 000, a payment of 4 000 and a refund of 500 give 5 500.
    std::vector<RawDebt> debts() {
        std::unordered_map<std::int64_t, RawDebt> sums;
        // The same current time fills both ?1 placeholders; column 4 is read only so the earliest
        // due date costs what the repository pays for it.
        runPrepared(documents_, {Period::formatForSql(AppClock().now())}, [&](SqliteStatement& s) {
            RawDebt& d = sums[s.column(0).integer()];
            d.balance += s.column(1).toInt().value_or(0) - s.column(2).toInt().value_or(0);
            // The documents query yields one row per supplier, so pastDue is assigned rather than
            // added.
            d.pastDue = s.column(3).toInt().value_or(0);
            benchmark::DoNotOptimize(s.column(4));
        });
        runPrepared(payments_, {}, [&](SqliteStatement& s) {
            const std::string kind = s.column(1).text();
            const std::int64_t amount = s.column(2).toInt().value_or(0);
            sums[s.column(0).integer()].balance += kind == "refund" || kind == "adjustment" ? amount : -amount;
        });
        std::vector<RawDebt> out;
        runPrepared(suppliers_, {}, [&](SqliteStatement& s) {
            const SqlRow row = s.row();
            const auto it = sums.find(row["id"].integer());
            // Suppliers with no document or payment rows, or with a zero balance, are left out;
            // archived suppliers are already excluded by the query.
            if (it == sums.end() || it->second.balance == 0) return;
            out.push_back({row["name"].text(), it->second.balance, it->second.pastDue});
        });
        // A stable sort keeps the name order among suppliers with equal balances.
        std::stable_sort(out.begin(), out.end(),
                         [](const RawDebt& a, const RawDebt& b) { return a.balance > b.balance; });
        return out;
    }

private:
    SqliteStatement suppliers_, documents_, payments_;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each iteration times the raw bound first and then the repository call; only the repository time
// is reported as the iteration time.
void BM_SupplierDebtsFiveHundredSuppliers(benchmark::State& state) {
    PartnersShop& shop = PartnersShop::shared();
    RawDebtsSql raw(shop.db());
    double repoSeconds = 0;
    double rawSeconds = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto rawStart = Clock::now();
        benchmark::DoNotOptimize(raw.debts());
        rawSeconds += secondsSince(rawStart);

        const auto start = Clock::now();
        const std::vector<SupplierAccount> debts = shop.repository().suppliers().supplierDebts();
        const double seconds = secondsSince(start);
        // Only the last iteration's list length is reported in the counter.
        listed = debts.size();
        repoSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["suppliers_listed"] = static_cast<double>(listed);
    reportAgainstBound(state, "supplierDebts", repoSeconds, rawSeconds, kTargetRatio);
}
BENCHMARK(BM_SupplierDebtsFiveHundredSuppliers)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
