#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/db/sqlite_statement.h"
#include "support/temp_dir.h"

namespace kavro {
class DatabaseService;
class KavroRepository;
class SqliteConnection;
}  // namespace kavro

namespace kavro::bench {

// A shop built by code for the document and supplier benchmarks, in a temporary folder removed at
// exit: 20 000 products, each with a batch and its journal row, 500 suppliers with a year of
// 20 000 posted receipts and returns and 20 000 payments of every kind.
class PartnersShop {
public:
    static constexpr int kProducts = 20'000;
    static constexpr int kSuppliers = 500;
    static constexpr int kDocuments = 20'000;
    static constexpr int kPayments = 20'000;

    static PartnersShop& shared();
    ~PartnersShop();
    PartnersShop(const PartnersShop&) = delete;
    PartnersShop& operator=(const PartnersShop&) = delete;

    DatabaseService& database() { return *database_; }
    KavroRepository& repository() { return *repository_; }
    SqliteConnection& db();
    std::mt19937_64& random() { return random_; }
    // Distinct random product ids, drawn afresh at every call.
    std::vector<std::int64_t> randomProducts(int count);
    std::int64_t randomSupplier();

private:
    PartnersShop();
    void seed();

    test::TempDir folder_{"kavro-partners"};
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repository_;
    std::mt19937_64 random_{20260310};
    std::int64_t firstProduct_ = 0;
    std::int64_t firstSupplier_ = 0;
};

// A statement prepared once and run many times: binds the values, steps it through and resets it,
// handing each row to the reader.
template <typename Reader>
void runPrepared(SqliteStatement& statement, const std::vector<SqlValue>& values, Reader&& read) {
    statement.bindAll(values);
    while (statement.step()) read(statement);
    statement.reset();
}
inline void runPrepared(SqliteStatement& statement, const std::vector<SqlValue>& values) {
    runPrepared(statement, values, [](SqliteStatement&) {});
}

// The run's figures next to its bound's: both averages in milliseconds, their ratio and whether
// it stays within the target.
inline void reportAgainstBound(benchmark::State& state, const std::string& operation, double seconds, double rawSeconds,
                               double target) {
    const auto runs = static_cast<double>(state.iterations());
    const double ratio = seconds / rawSeconds;
    state.counters["operation_ms"] = seconds / runs * 1e3;
    state.counters["raw_sql_ms"] = rawSeconds / runs * 1e3;
    state.counters["ratio_to_raw_sql"] = ratio;
    state.counters["within_target"] = ratio <= target ? 1 : 0;
    state.SetLabel(operation + " / raw SQL = " + std::to_string(ratio) + " (target " + std::to_string(target) + ")");
}

}  // namespace kavro::bench
