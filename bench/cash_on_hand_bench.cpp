// Cash on hand is the sum of the whole cash journal. Measured over 1 000 000 cash movements in the
// seeded shop, against the bare SUM over the same table stepped in the same process.

#include <chrono>
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "core/money/money.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "till_shop.h"

namespace kavro::bench {
namespace {

// Target row count; seeding only adds rows up to it, so a journal already this large gets none.
constexpr std::int64_t kMovements = 1'000'000;
constexpr const char* kBareSum = "SELECT SUM(amount_minor) FROM cash_movements";

using Clock = std::chrono::steady_clock;

// Tops the journal up to a million rows of sales, returns, collections and deposits, once.
SeededDatabase& shopWithCashJournal() {
    // A function-local static, so the top-up runs once per process and later calls reuse the same
    // shop.
    static SeededDatabase& shop = []() -> SeededDatabase& {
        SeededDatabase& seeded = tillShop();
        SqliteConnection& db = seeded.database().db();
        const std::int64_t present = db.scalar("SELECT COUNT(*) FROM cash_movements").integer();
        // All inserts share one transaction instead of each committing on its own.
        seeded.database().transaction([&] {
            SqliteStatement insert = db.prepare(
                "INSERT INTO cash_movements (type, amount_minor, note, employee_id, ref_type, created_at) "
                "VALUES (?, ?, '', 1, ?, ?)");
            // A fixed seed gives the same journal on every run.
            std::mt19937_64 rng(77);
            std::uniform_int_distribution<std::int64_t> amount(100, 500'000);
            std::uniform_int_distribution<int> kind(0, 19);
            std::uniform_int_distribution<std::int64_t> second(0, 365 * 24 * 3600);
            for (std::int64_t i = present; i < kMovements; ++i) {
                const int k = kind(rng);
                // Of the 20 kinds, 16 are sales, 2 returns, 1 collection and 1 deposit. Returns
                // and collections take cash out, so they go in as negative amounts, and only sales
                // carry a ref type.
                const char* type = k < 16 ? "sale" : k < 18 ? "return" : k < 19 ? "collection" : "deposit";
                const bool out = k == 16 || k == 17 || k == 18;
                // Times are spread over a year of seconds from a fixed start.
                insert.bindAll({type, out ? -amount(rng) : amount(rng), k < 16 ? "sale" : "",
                                Period::formatForSql(1'735'689'600 + second(rng))});
                insert.step();
                insert.reset();
            }
        });
        return seeded;
    }();
    return shop;
}

// Average milliseconds over ten runs of the bare SUM. The statement is prepared once, outside the
// timing, and reset after each step so it can run again.
double bareSumMs(SqliteConnection& db) {
    SqliteStatement sum = db.prepare(kBareSum);
    constexpr int runs = 10;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        sum.step();
        benchmark::DoNotOptimize(sum.column(0));
        sum.reset();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

void BM_CashOnHandOverAMillionMovements(benchmark::State& state) {
    SeededDatabase& shop = shopWithCashJournal();
    KavroRepository& repo = shop.repository();
    // The whole loop is timed and divided by the iteration count to give milliseconds per
    // cashOnHand call.
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(repo.shifts().cashOnHand());
    const double perCallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                             static_cast<double>(state.iterations());
    // The bound is stepped after the measured calls, in the same process and on the same
    // connection.
    const double rawMs = bareSumMs(shop.database().db());

    // The row count is read back so the figure shows how many rows the journal held when measured.
    state.counters["movements"] =
        static_cast<double>(shop.database().db().scalar("SELECT COUNT(*) FROM cash_movements").integer());
    state.counters["cash_on_hand_ms"] = perCallMs;
    state.counters["raw_sum_ms"] = rawMs;
    state.counters["ratio_to_raw_sql"] = perCallMs / rawMs;
    state.SetLabel("cashOnHand / bare SUM = " + std::to_string(perCallMs / rawMs));
}
BENCHMARK(BM_CashOnHandOverAMillionMovements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
