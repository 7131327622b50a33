#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/expense.h"
#include "domain/models/expense_category.h"
#include "domain/reports/profit_report.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The money page's state: the expenses of a period with their categories and the management
// profit of the same days. Loads run off the UI thread; the writes run on it and then reload.
// Until the user picks a period it runs from the first of the month the program started in up to
// the moment of each load, so that a till left open past midnight still lists today's expenses.
class FinanceViewModel : public QObject {
    Q_OBJECT
public:
    FinanceViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    Instant start() const { return start_; }
    Instant end() const { return end_; }
    // Newest first.
    const std::vector<Expense>& expenses() const { return expenses_; }
    const std::vector<ExpenseCategory>& categories() const { return categories_; }
    // None until the first load has arrived.
    const std::optional<ProfitReport>& report() const { return report_; }
    // A load is queued or under way; what is shown meanwhile is the previous load's.
    bool loading() const { return loadsPending_ > 0; }
    // The message of the last load when it failed; empty once a load succeeds.
    const std::string& loadError() const { return loadError_; }

    Money expensesTotal() const;
    // Expenses backed by neither a document number nor an attachment.
    int withoutDocument() const;

    using Failed = std::function<void(std::exception_ptr)>;

    // Reads the categories, the period's expenses and its profit report; notifies when it starts
    // and once more when they have arrived. A failure goes to `failed`, or without one into
    // loadError() with a notification.
    void load(Failed failed = nullptr);
    // Stored as given; from now on the period no longer follows the clock.
    void setPeriod(Instant start, Instant end);
    // The writes: a refusal propagates before anything is reloaded.
    std::int64_t addExpense(Money amount, std::int64_t categoryId, const std::string& counterparty,
                            const std::string& documentNumber, std::int64_t employeeId, const std::string& note,
                            const std::string& paymentMethod, Instant spentAt);
    void deleteExpense(std::int64_t expenseId, const std::string& reason);

signals:
    void changed();
    // An expense was written or deleted, so the reports' figures have changed; sent before the reload.
    void recorded();

private:
    struct Snapshot {
        std::vector<ExpenseCategory> categories;
        std::vector<Expense> expenses;
        ProfitReport report;
    };

    KavroRepository& repository_;
    BackgroundReads& reads_;
    Instant start_;
    Instant end_;
    bool periodChosen_ = false;
    std::vector<Expense> expenses_;
    std::vector<ExpenseCategory> categories_;
    std::optional<ProfitReport> report_;
    int loadsPending_ = 0;
    std::string loadError_;
};

}  // namespace kavro
