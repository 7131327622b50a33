/*
 * Holds the money page's expenses, categories and profit report for one period. load() copies the
 * period, reads all three in one job on the BackgroundReads worker and applies the result on the
 * UI thread. A count of loads in flight, not a load number, decides what shows: every answer
 * lowers it, and only the delivery that brings it to zero is applied. With three loads queued,
 * only the third's snapshot lands. Writes run on the UI thread, then reload and emit recorded.
 */
#include "ui/view_models/finance_view_model.h"

#include <algorithm>
#include <ctime>

#include "core/errors/error_text.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

// tm_year counts from 1900 and tm_mon from 0, hence the offsets; an instant on the 17th gives the
// 1st of the same month as localInstant builds it.
Instant firstOfMonth(Instant instant) {
    const std::tm local = localTime(instant);
    return localInstant(local.tm_year + 1900, local.tm_mon + 1, 1);
}

}  // namespace

FinanceViewModel::FinanceViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent), repository_(repository), reads_(reads), end_(AppClock().now()) {
    // start_ stays at the first of the construction month; only end_ follows the clock until
    // setPeriod is called.
    start_ = firstOfMonth(end_);
}

Money FinanceViewModel::expensesTotal() const {
    Money total = Money::zero;
    for (const Expense& expense : expenses_) total += expense.amountMoney();
    return total;
}

int FinanceViewModel::withoutDocument() const {
    return static_cast<int>(std::count_if(expenses_.begin(), expenses_.end(),
                                          [](const Expense& expense) { return !expense.hasSupportingDocument(); }));
}

void FinanceViewModel::load(Failed failed) {
    // Until a period is chosen, each load stretches the end to now.
    if (!periodChosen_) end_ = AppClock().now();
    const Instant start = start_;
    const Instant end = end_;
    ++loadsPending_;
    // Only the first of overlapping loads notifies, so loading() turning true is announced once.
    if (loadsPending_ == 1) emit changed();
    reads_.run(
        this,
        [start, end](KavroRepository& repository) {
            // The three reads share one job, so the report always covers the same period as the
            // listed expenses.
            Snapshot snapshot;
            snapshot.categories = repository.expenses().expenseCategories();
            snapshot.expenses = repository.expenses().listExpenses(start, end);
            snapshot.report = repository.expenses().profitReport(start, end);
            return snapshot;
        },
        [this](Snapshot snapshot) {
            --loadsPending_;
            // A later load is on its way with a newer period or newer data: only the last one shows.
            if (loadsPending_ > 0) return;
            categories_ = std::move(snapshot.categories);
            expenses_ = std::move(snapshot.expenses);
            report_ = snapshot.report;
            loadError_.clear();
            emit changed();
        },
        [this, failed = std::move(failed)](std::exception_ptr error) {
            // A failure lowers the count and is reported however many loads are still pending, so
            // loading() ends once every load has answered.
            --loadsPending_;
            if (failed) {
                failed(error);
                return;
            }
            // The previous snapshot stays in place; only the message changes.
            loadError_ = errorMessageText(explainedErrorText(error));
            emit changed();
        });
}

void FinanceViewModel::setPeriod(Instant start, Instant end) {
    start_ = start;
    end_ = end;
    // Stored as given, with no check of the order of start and end.
    periodChosen_ = true;
    load();
}

std::int64_t FinanceViewModel::addExpense(Money amount, std::int64_t categoryId, const std::string& counterparty,
                                          const std::string& documentNumber, std::int64_t employeeId,
                                          const std::string& note, const std::string& paymentMethod, Instant spentAt) {
    // The reload is only queued here, so expenses() still lacks the new expense when the id is
    // returned.
    const std::int64_t id = repository_.expenses().addExpense(amount, categoryId, counterparty, documentNumber,
                                                              employeeId, note, paymentMethod, spentAt);
    load();
    emit recorded();
    return id;
}

void FinanceViewModel::deleteExpense(std::int64_t expenseId, const std::string& reason) {
    repository_.expenses().deleteExpense(expenseId, reason);
    load();
    emit recorded();
}

}  // namespace kavro
