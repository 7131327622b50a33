// Login by PIN alone verifies the typed PIN against every active employee's Argon2id hash, so its
// cost is the hashing and grows with the staff. Measured over 20 active employees, against its
// bound: the 20 bare Argon2id verifications of the same PIN against the same stored hashes, held
// in memory, run alternately with the logins. A login that succeeds also commits its audit row,
// which the verifications leave out: that write is timed beside them as audit_write_ms (mostly
// the file system's flush of the commit), so the rest of the gap shows. The login screen runs the
// verifications off the UI thread; what stays on it (reading the hashes before, the audit row and
// the employee after, the commit of the audit row included) is ui_thread_ms, against the 100 ms
// the UI thread may go without taking its events.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sodium.h>

#include "bound_report.h"
#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/employees/login_throttle.h"
#include "data/repositories/employees/pin_check.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "seeded_database.h"

namespace kavro::bench {
namespace {

constexpr int kEmployees = 20;
constexpr double kTargetRatio = 1.2;

// A database in a temporary folder with the seeded administrator and 19 cashiers (PINs 100001...).
class LoginDatabase {
public:
    LoginDatabase() {
        database_ = openScratchDatabase(folder_.path());
        repo_ = std::make_unique<KavroRepository>(*database_);
        for (int i = 1; i < kEmployees; ++i) {
            lastPin_ = std::to_string(100000 + i);
            repo_->employees().saveEmployee(std::nullopt, "Кассир " + std::to_string(i), {"sell"}, lastPin_, "cashier");
        }
        for (const SqlRow& row : database_->db().query("SELECT pin FROM employees WHERE archived = 0 ORDER BY id")) {
            hashes_.push_back(row["pin"].text());
        }
        if (hashes_.size() != kEmployees) throw std::logic_error("the staff is not 20 active employees");
        auditInsert_.emplace(database_->db().prepare(
            "INSERT INTO audit_log (employee_id, employee_name, action, entity, entity_id, old_value, new_value, "
            "reason, document_id, device) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    ~LoginDatabase() {
        auditInsert_.reset();
        repo_.reset();
        database_.reset();
    }

    KavroRepository& repo() { return *repo_; }
    // The PIN of the highest id: every hash is tried before it matches.
    const std::string& lastPin() const { return lastPin_; }

    // The login's audit row as one committed INSERT through a statement prepared once.
    void writeAuditRow() {
        auditInsert_->bindAll({1, "Администратор", "login", "employee", 1, "", "", "", SqlValue(), "bench"});
        auditInsert_->step();
        auditInsert_->reset();
    }

    // The bound: the PIN verified against every stored hash; true when one matched.
    bool verifyAll(const std::string& pin) const {
        bool matched = false;
        for (const std::string& hash : hashes_) {
            if (crypto_pwhash_str_verify(hash.c_str(), pin.c_str(), pin.size()) == 0) matched = true;
        }
        return matched;
    }

    static LoginDatabase& instance() {
        static LoginDatabase database;
        return database;
    }

private:
    test::TempDir folder_{"kavro-login-bench"};
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
    std::string lastPin_;
    std::vector<std::string> hashes_;
    std::optional<SqliteStatement> auditInsert_;
};

// The longest the UI thread may go without taking its events.
constexpr double kUiGapMs = 100;

// A login in the parts the login screen runs: the hashes read and, after the check, the answer
// taken, on the UI thread; the check between them aside.
struct LoginParts {
    double uiThreadMs = 0;
    bool loggedIn = false;
};

LoginParts loginInParts(EmployeesRepository& employees, const std::string& pin) {
    LoginParts parts;
    const auto beginning = Clock::now();
    const PinCheck check = employees.beginLogin(pin);
    parts.uiThreadMs = millisecondsSince(beginning);
    const std::optional<std::int64_t> match = check.matchingEmployee();
    const auto finishing = Clock::now();
    try {
        benchmark::DoNotOptimize(employees.finishLogin(check, match));
        parts.loggedIn = true;
    } catch (const FormatException&) {
        // "Неверный PIN"
    }
    parts.uiThreadMs += millisecondsSince(finishing);
    return parts;
}

template <typename Attempt>
void measureAgainstVerifications(benchmark::State& state, const std::string& pin, bool writesAudit, Attempt&& attempt) {
    LoginDatabase& database = LoginDatabase::instance();
    double loginMs = 0;
    double boundMs = 0;
    double auditMs = 0;
    double uiMs = 0;
    for (auto _ : state) {
        const auto boundStart = Clock::now();
        benchmark::DoNotOptimize(database.verifyAll(pin));
        boundMs += millisecondsSince(boundStart);
        if (writesAudit) {
            const auto auditStart = Clock::now();
            database.writeAuditRow();
            auditMs += millisecondsSince(auditStart);
        }

        const auto loginStart = Clock::now();
        uiMs += attempt(database);
        const double ms = millisecondsSince(loginStart);
        loginMs += ms;
        state.SetIterationTime(ms / 1e3);
    }
    const auto runs = static_cast<double>(state.iterations());
    std::string label = againstBound(state, "login", loginMs / runs, "argon2id_x20", boundMs / runs, kTargetRatio);
    if (writesAudit) {
        // The same against the verifications and the audit row's commit together.
        state.counters["audit_write_ms"] = auditMs / runs;
        state.counters["ratio_with_audit_row"] = loginMs / (boundMs + auditMs);
        label += "; with the audit row's commit " + std::to_string(auditMs / runs).substr(0, 5) +
                 " ms in the bound: " + std::to_string(loginMs / (boundMs + auditMs)).substr(0, 4) + "x";
    }
    label += "; " + againstLimit(state, "ui_thread", uiMs / runs, kUiGapMs, "ms");
    state.SetLabel(label);
}

void BM_LoginMatchingTheLastOfTwentyEmployees(benchmark::State& state) {
    measureAgainstVerifications(state, LoginDatabase::instance().lastPin(), true, [](LoginDatabase& database) {
        const LoginParts parts = loginInParts(database.repo().employees(), database.lastPin());
        if (!parts.loggedIn) throw std::logic_error("the last employee's PIN was refused");
        return parts.uiThreadMs;
    });
}
BENCHMARK(BM_LoginMatchingTheLastOfTwentyEmployees)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoginRefusedAfterTwentyEmployees(benchmark::State& state) {
    // Every refusal is checked: the clock moves past the wait that repeated failures set. One clock
    // for every run the library makes of this benchmark, since the throttle keeps the last run's
    // failures: a clock started again would stand before them, and the throttle would wait.
    static Instant now = 0;
    AppClock::FixedNow clock([] { return now += LoginThrottle::longestWait; });
    measureAgainstVerifications(state, "000000", false, [](LoginDatabase& database) {
        const LoginParts parts = loginInParts(database.repo().employees(), "000000");
        if (parts.loggedIn) throw std::logic_error("an unknown PIN logged in");
        return parts.uiThreadMs;
    });
}
BENCHMARK(BM_LoginRefusedAfterTwentyEmployees)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
