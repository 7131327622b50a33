// Login by PIN alone verifies the typed PIN against every active employee's Argon2id hash, so its
// cost grows with the staff: measured here over 20 active employees, against the bare query that
// reads their rows (the SQL lower bound of the same work).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "seeded_database.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/employees/login_throttle.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database_service.h"

namespace kavro {
namespace {

constexpr int kEmployees = 20;
constexpr const char* kActiveEmployeesSql = "SELECT * FROM employees WHERE archived = 0 ORDER BY id";

// A database in a temporary folder with the seeded administrator and 19 cashiers (PINs 100001...).
class LoginDatabase {
public:
    LoginDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavro-login-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        database_ = bench::openScratchDatabase(folder_);
        repo_ = std::make_unique<KavroRepository>(*database_);
        for (int i = 1; i < kEmployees; ++i) {
            lastPin_ = std::to_string(100000 + i);
            repo_->employees().saveEmployee(std::nullopt, "Кассир " + std::to_string(i), {"sell"}, lastPin_, "cashier");
        }
        rawQueryNs_ = timeRawQuery();
    }
    ~LoginDatabase() {
        repo_.reset();
        database_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    KavroRepository& repo() { return *repo_; }
    // The PIN of the highest id: every hash is tried before it matches.
    const std::string& lastPin() const { return lastPin_; }
    double rawQueryNs() const { return rawQueryNs_; }

    static LoginDatabase& instance() {
        static LoginDatabase database;
        return database;
    }

private:
    double timeRawQuery() {
        constexpr int runs = 2000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(database_->db().query(kActiveEmployeesSql));
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count() / runs;
    }

    std::filesystem::path folder_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
    std::string lastPin_;
    double rawQueryNs_ = 0;
};

template <typename F>
void measureAgainstRawQuery(benchmark::State& state, F&& attempt) {
    LoginDatabase& database = LoginDatabase::instance();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) attempt(database);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double perLoginNs = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["login_ms"] = perLoginNs / 1e6;
    state.counters["raw_sql_us"] = database.rawQueryNs() / 1e3;
    state.counters["ratio_to_raw_sql"] = perLoginNs / database.rawQueryNs();
}

void BM_LoginMatchingTheLastOfTwentyEmployees(benchmark::State& state) {
    measureAgainstRawQuery(state, [](LoginDatabase& database) {
        benchmark::DoNotOptimize(database.repo().employees().login(database.lastPin()));
    });
}
BENCHMARK(BM_LoginMatchingTheLastOfTwentyEmployees)->Unit(benchmark::kMillisecond);

void BM_LoginRefusedAfterTwentyEmployees(benchmark::State& state) {
    // Every refusal is checked: the clock moves past the wait that repeated failures set.
    Instant now = 0;
    AppClock::FixedNow clock([&now] { return now += LoginThrottle::longestWait; });
    measureAgainstRawQuery(state, [](LoginDatabase& database) {
        try {
            database.repo().employees().login("000000");
        } catch (const FormatException&) {
            return;
        }
        throw std::logic_error("an unknown PIN logged in");
    });
}
BENCHMARK(BM_LoginRefusedAfterTwentyEmployees)->Unit(benchmark::kMillisecond);

void BM_RawActiveEmployeesQuery(benchmark::State& state) {
    LoginDatabase& database = LoginDatabase::instance();
    for (auto _ : state) benchmark::DoNotOptimize(database.repo().database().db().query(kActiveEmployeesSql));
}
BENCHMARK(BM_RawActiveEmployeesQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavro
