// The audit-log dialog's list over a log of 10^6 rows: its first page (AuditLogModel::setFilter
// with no action, read off the UI thread and delivered) and a filter by one action. Each is set
// against the same page read by a bare prepared statement on the same connection, and against
// 100 ms.

#include <QCoreApplication>
#include <chrono>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"
#include "seeded_database.h"
#include "support/temp_dir.h"
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/background_reads.h"

namespace kavro::bench {
namespace {

constexpr double kBudgetMs = 100.0;
constexpr int kRows = 1'000'000;

// A log of a busy year: mostly logins and settings, a price change in twenty, a discount in two
// hundred, a document cancelled in five thousand.
class AuditLog {
public:
    static AuditLog& instance() {
        static AuditLog log;
        return log;
    }

    SqliteConnection& db() { return database_->db(); }
    BackgroundReads& reads() { return reads_; }

private:
    AuditLog() : database_(openScratchDatabase(folder_.path())), reads_(*database_) {
        database_->transaction([this] {
            db().execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO audit_log (at, employee_id, employee_name, action, entity, old_value, new_value, "
                "reason, device) "
                "SELECT datetime('2025-01-01', '+' || (i * 30) || ' seconds'), 1 + i % 5, 'Сотрудник ' || (i % 5), "
                "CASE WHEN i % 5000 = 0 THEN 'document.cancelled' WHEN i % 200 = 0 THEN 'sale.discount' "
                "WHEN i % 20 = 0 THEN 'product.price' WHEN i % 3 = 0 THEN 'login' ELSE 'settings.changed' END, "
                "'bench', 'было ' || i, 'стало ' || i, 'причина ' || (i % 17), 'касса-1' FROM n",
                {kRows});
        });
        db().exec("ANALYZE");
    }

    int argc_ = 0;
    QCoreApplication application_{argc_, nullptr};
    test::TempDir folder_{"kavro-audit-bench"};
    std::unique_ptr<DatabaseService> database_;
    BackgroundReads reads_;
};

void readAll(SqliteStatement& statement) {
    while (statement.step()) {
        for (int c = 0; c < statement.columnCount(); ++c) benchmark::DoNotOptimize(statement.column(c));
    }
    statement.reset();
}

// Shows the filter's first page and returns the milliseconds until it was delivered.
double showFirstPage(AuditLogModel& model, const std::optional<std::string>& action) {
    const auto start = Clock::now();
    model.setFilter(action);
    AuditLog::instance().reads().waitIdle();
    const double elapsed = millisecondsSince(start);
    if (model.rowCount() != AuditLogModel::pageSize) throw std::logic_error("the first page is not full");
    return elapsed;
}

void BM_AuditLogFirstPage(benchmark::State& state) {
    AuditLog& log = AuditLog::instance();
    AuditLogModel model(log.reads());
    SqliteStatement bound = log.db().prepare("SELECT * FROM audit_log ORDER BY id DESC LIMIT ? OFFSET 0");
    double pageMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        const auto boundStart = Clock::now();
        bound.bindAll({AuditLogModel::pageSize});
        readAll(bound);
        boundMs += millisecondsSince(boundStart);
        pageMs += showFirstPage(model, std::nullopt);
    }
    const auto n = static_cast<double>(state.iterations());
    reportAgainstBound(state, "first page", pageMs / n, "bare page read", boundMs / n, 0);
    againstLimit(state, "first_page", pageMs / n, kBudgetMs, "ms");
}
BENCHMARK(BM_AuditLogFirstPage)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_AuditLogFilter(benchmark::State& state) {
    AuditLog& log = AuditLog::instance();
    AuditLogModel model(log.reads());
    SqliteStatement bound =
        log.db().prepare("SELECT * FROM audit_log WHERE action = ? ORDER BY id DESC LIMIT ? OFFSET 0");
    const char* const actions[] = {"sale.discount", "product.price", "document.cancelled", "login"};
    double filterMs = 0;
    double boundMs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string action = actions[next++ % std::size(actions)];
        const auto boundStart = Clock::now();
        bound.bindAll({action, AuditLogModel::pageSize});
        readAll(bound);
        boundMs += millisecondsSince(boundStart);
        filterMs += showFirstPage(model, action);
    }
    const auto n = static_cast<double>(state.iterations());
    reportAgainstBound(state, "filter", filterMs / n, "bare filtered page read", boundMs / n, 0);
    againstLimit(state, "filter", filterMs / n, kBudgetMs, "ms");
}
BENCHMARK(BM_AuditLogFilter)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace kavro::bench
