#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/expense.h"
#include "domain/models/expense_category.h"
#include "domain/reports/profit_report.h"

namespace kavro {

class AuditService;
class DatabaseService;
class ReportsRepository;
class SharedSteps;
class ShiftsRepository;
class SqliteConnection;

// The shop's running expenses against the fixed categories, paid from the drawer or otherwise,
// and the management profit of a period.
class ExpensesRepository {
public:
    ExpensesRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, ShiftsRepository& shifts,
                       ReportsRepository& reports);

    // Records the expense; one paid in "cash" leaves the drawer (in the employee's open shift when
    // there is one) and is refused when the drawer holds less. Returns the new id.
    std::int64_t addExpense(Money amount, std::int64_t categoryId, const std::string& counterparty,
                            const std::string& documentNumber, std::int64_t employeeId, const std::string& note,
                            const std::string& paymentMethod, Instant spentAt);
    // Deletes the expense with a reason. The cash a cash expense took stays out of the drawer.
    void deleteExpense(std::int64_t expenseId, const std::string& reason);
    // Expenses spent in the local days from first to last, newest first.
    std::vector<Expense> listExpenses(Instant from, Instant to);
    // The categories not archived, by name.
    std::vector<ExpenseCategory> expenseCategories();
    // Revenue and cost net of returns, posted write-offs, expenses and the cash in and out of the
    // local days from first to last.
    ProfitReport profitReport(Instant from, Instant to);

private:
    SqliteConnection& _db();

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    ShiftsRepository& shifts_;
    ReportsRepository& reports_;
};

}  // namespace kavro
