// The year's tax figures in a shop with 1 000 000 rows of sales consumption: the estimate on income
// minus expenses against the same rows stepped by bare statements, each consumption's cost
// rounded and split into paid or not as the estimate needs, and the income book of a year of 200 000 sales against
// reading the same rows and writing a line for each with its local date. Each call is timed next to its bound, turn by
// turn, and the ratio of the two sums is printed.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/money/money.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/services/database/database_service.h"
#include "tax_shop.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msOf(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the operation and its bound alternately; reports the operation's time per call and the ratio.
void interleaved(benchmark::State& state, const std::function<void()>& operation, const std::function<void()>& bound,
                 const std::string& label) {
    double operationMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        const double op = msOf(operation);
        operationMs += op;
        state.SetIterationTime(op / 1000.0);
        boundMs += msOf(bound);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["operation_ms"] = operationMs / n;
    state.counters["bound_ms"] = boundMs / n;
    state.counters["ratio"] = operationMs / boundMs;
    state.SetLabel(label + " = " + std::to_string(operationMs / boundMs));
}

Period year2026() { return Period::days(localInstant(2026, 1, 1), localInstant(2026, 12, 31)); }

// The estimate's least work, statements prepared once: the period's sales and returns summed, the
// suppliers' payments and posted receipts walked into the set of paid receipts, the batches of
// those receipts flagged, and the year's sales consumption stepped row by row, each row's cost
// rounded to a kopeck and split into paid or not by its batch (which no SUM in SQL gives), then
// the period's expenses summed and counted.
void BM_UsnExpenseEstimateForAYear(benchmark::State& state) {
    TaxShop& shop = TaxShop::shared();
    SqliteConnection& db = shop.database().db();
    const Period year = year2026();
    SqliteStatement income = db.prepare(
        "SELECT (SELECT SUM(total_minor) FROM sales WHERE created_at >= ?1 AND created_at < ?2), "
        "(SELECT SUM(total_minor) FROM sale_returns WHERE created_at >= ?1 AND created_at < ?2)");
    SqliteStatement consumption = db.prepare(
        "SELECT c.qty, c.cost_minor, c.batch_id FROM sales s "
        "CROSS JOIN stock_batch_consumption c ON c.ref_type = 'sale' AND c.ref_id = s.id "
        "WHERE s.created_at >= ? AND s.created_at < ? AND c.created_at >= ? AND c.created_at < ?");
    SqliteStatement receipts = db.prepare(
        "SELECT id, supplier_id, total_minor FROM documents WHERE type = 'receipt' AND status = 'posted' "
        "AND supplier_id IS NOT NULL ORDER BY COALESCE(document_date, created_at), id");
    SqliteStatement payments = db.prepare("SELECT supplier_id, kind, amount_minor FROM supplier_payments");
    SqliteStatement batches = db.prepare("SELECT id, document_id FROM stock_batches WHERE document_id IS NOT NULL");
    SqliteStatement expenses = db.prepare(
        "SELECT SUM(amount_minor), COUNT(CASE WHEN document_number = '' AND attachment_path = '' THEN 1 END) "
        "FROM expenses WHERE spent_at >= ? AND spent_at < ?");
    const auto bound = [&] {
        income.bindAll({year.sqlStart(), year.sqlEnd()});
        income.step();
        benchmark::DoNotOptimize(income.column(0).toInt().value_or(0) - income.column(1).toInt().value_or(0));
        income.reset();
        // Each supplier's pool, then the receipts it pays for in date order.
        std::unordered_map<std::int64_t, std::int64_t> pool;
        while (payments.step()) {
            if (payments.column(1).text() != "refund")
                pool[payments.column(0).toInt().value_or(0)] += payments.column(2).toInt().value_or(0);
        }
        payments.reset();
        std::unordered_set<std::int64_t> paid;
        while (receipts.step()) {
            std::int64_t& left = pool[receipts.column(1).toInt().value_or(0)];
            const std::int64_t total = receipts.column(2).toInt().value_or(0);
            if (left < total) continue;
            left -= total;
            paid.insert(receipts.column(0).integer());
        }
        receipts.reset();
        std::vector<bool> paidBatch;
        while (batches.step()) {
            const std::int64_t id = batches.column(0).integer();
            if (!paid.contains(batches.column(1).toInt().value_or(0))) continue;
            if (static_cast<std::size_t>(id) >= paidBatch.size()) paidBatch.resize(static_cast<std::size_t>(id) + 1);
            paidBatch[static_cast<std::size_t>(id)] = true;
        }
        batches.reset();
        consumption.bindAll(
            {Period::formatForSql(year.start() - 86400), year.sqlEnd(), year.sqlStart(), year.sqlEnd()});
        Money total = Money::zero;
        Money paidTotal = Money::zero;
        while (consumption.step()) {
            const Money cost =
                Money::fromSql(consumption.column(1)).multiply(consumption.column(0).toDouble().value_or(0.0));
            total += cost;
            const std::int64_t batch = consumption.column(2).toInt().value_or(-1);
            if (batch >= 0 && static_cast<std::size_t>(batch) < paidBatch.size() &&
                paidBatch[static_cast<std::size_t>(batch)])
                paidTotal += cost;
        }
        consumption.reset();
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(paidTotal);
        expenses.bindAll({year.sqlStart(), year.sqlEnd()});
        expenses.step();
        benchmark::DoNotOptimize(expenses.column(0));
        expenses.reset();
    };
    TaxService& tax = shop.repository().tax();
    const auto operation = [&] {
        benchmark::DoNotOptimize(tax.usnExpenseEstimate(localInstant(2026, 1, 1), localInstant(2026, 12, 31)));
    };
    state.counters["consumption_rows"] = static_cast<double>(
        db.scalar("SELECT COUNT(*) FROM stock_batch_consumption WHERE ref_type = 'sale'").integer());
    interleaved(state, operation, bound, "usnExpenseEstimate / the same rows stepped, each cost rounded and split");
}
BENCHMARK(BM_UsnExpenseEstimateForAYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IncomeBookForAYear(benchmark::State& state) {
    TaxShop& shop = TaxShop::shared();
    SqliteConnection& db = shop.database().db();
    const Period year = year2026();
    SqliteStatement sales = db.prepare(
        "SELECT id, created_at, payment_method, total_minor FROM sales "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    SqliteStatement returns = db.prepare(
        "SELECT sale_id, number, created_at, total_minor FROM sale_returns "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    // The same rows read and a line written for each, its time turned into the local date by the
    // cheapest means (the calendar worked out once a day), the texts the line holds appended.
    const auto bound = [&] {
        std::string text;
        char line[96];
        Instant dayStart = 0;
        Instant dayEnd = 0;
        char date[48] = "";
        for (SqliteStatement* statement : {&sales, &returns}) {
            statement->bindAll({year.sqlStart(), year.sqlEnd()});
            while (statement->step()) {
                const Instant at =
                    Period::parseSql(statement->textView(2 - (statement == &sales)).value_or(std::string_view()))
                        .value_or(0);
                if (at < dayStart || at >= dayEnd) {
                    const std::tm tm = localTime(at);
                    std::snprintf(date, sizeof date, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
                    dayStart = localStartOfDay(at);
                    dayEnd = localStartOfDay(dayStart + 36 * 3600);
                }
                const int n = std::snprintf(line, sizeof line, "%lld;%s;\"",
                                            static_cast<long long>(statement->column(0).toInt().value_or(0)), date);
                text.append(line, static_cast<std::size_t>(n));
                text += statement == &sales ? "Чек №" : statement->text(1);
                text += statement == &sales ? "\";\"Выручка от розничной продажи, безналичная оплата (сверьте дату с "
                                              "банковской выпиской)\";"
                                            : "\";\"Возврат покупателю — уменьшение дохода\";";
                text += Money::fromSql(statement->column(3)).format();
                text += '\n';
            }
            statement->reset();
        }
        benchmark::DoNotOptimize(text);
    };
    TaxService& tax = shop.repository().tax();
    const auto operation = [&] {
        benchmark::DoNotOptimize(tax.kudirCsv(localInstant(2026, 1, 1), localInstant(2026, 12, 31)));
    };
    state.counters["book_rows"] =
        static_cast<double>(tax.kudirRows(localInstant(2026, 1, 1), localInstant(2026, 12, 31)).size());
    interleaved(state, operation, bound, "kudirCsv / reading the rows and writing a line each with its date");
}
BENCHMARK(BM_IncomeBookForAYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kavro::bench
