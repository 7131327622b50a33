/*
 * Records money spent under an expense category, removes such records with a reason, lists them
 * and sums a period's profit figures. Adding checks the input first, then in one transaction looks
 * up the category, inserts the expense, takes cash from the drawer for cash payments and audits
 * it. A refusal anywhere in that transaction, such as too little cash, rolls the insert back too.
 * The profit report combines the reports repository's sales and returns with write-off documents,
 * expenses and cash movements, all read over the same period bounds.
 */
#include "data/repositories/expenses/expenses_repository.h"

#include <optional>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/typed_date.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/reports/report_summary.h"

namespace kavro {

ExpensesRepository::ExpensesRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                       ShiftsRepository& shifts, ReportsRepository& reports)
    : database_(database), steps_(steps), audit_(audit), shifts_(shifts), reports_(reports) {}

SqliteConnection& ExpensesRepository::_db() { return database_.db(); }

std::int64_t ExpensesRepository::addExpense(Money amount, std::int64_t categoryId, const std::string& counterparty,
                                            const std::string& documentNumber, std::int64_t employeeId,
                                            const std::string& note, const std::string& paymentMethod,
                                            Instant spentAt) {
    // Zero and negative amounts are refused, as anything below one minor unit.
    if (amount < Money::fromMinor(1)) throw FormatException("Введите сумму расхода");
    const std::string trimmedNote = trim(note);
    requireTypedText(trim(counterparty), "Контрагент");
    requireTypedText(trim(documentNumber), "Номер документа");
    requireTypedLines(trimmedNote, "Комментарий");
    requireTypedDate(spentAt);

    // A throw inside the lambda rolls back the insert, the cash movement and the audit row
    // together.
    return database_.transaction([&]() -> std::int64_t {
        // Archived or not: an expense booked under a category that was later retired still reads.
        const std::optional<SqlRow> category =
            _db().queryOne("SELECT name FROM expense_categories WHERE id = ?", {categoryId});
        if (!category) throw FormatException("Статья расхода не найдена");
        const std::string categoryName = (*category)["name"].text();

        _db().execute(
            "INSERT INTO expenses (category_id, amount_minor, spent_at, payment_method, supplier_id, counterparty, "
            "document_number, attachment_path, note, employee_id) VALUES (?, ?, ?, ?, NULL, ?, ?, '', ?, ?)",
            {categoryId, amount.minor(), Period::formatForSql(spentAt), paymentMethod, trim(counterparty),
             trim(documentNumber), trimmedNote, employeeId});
        const std::int64_t expenseId = _db().lastInsertRowid();

        // Only cash payments touch the drawer; any other method is recorded with no cash movement.
        if (paymentMethod == "cash") {
            // Checked after the insert, but within the transaction, so a refusal leaves no expense
            // row.
            if (shifts_.cashOnHand() < amount) throw FormatException("В кассе недостаточно наличных");
            // None when the employee has no open shift; the movement is then recorded without one.
            const std::optional<std::int64_t> shiftId = shifts_.openShiftIdFor(employeeId);
            // The amount is negated as money leaves the drawer, and the movement points back at
            // the new expense id.
            steps_.recordCash(-amount, employeeId, "Расход: " + categoryName, shiftId, CashMovementType::collection,
                              MovementRef::expense, expenseId);
        }

        audit_.record(
            "expense.recorded", "expense",
            {.entityId = expenseId, .newValue = categoryName + ": " + amount.format(true), .reason = trimmedNote});
        return expenseId;
    });
}

void ExpensesRepository::deleteExpense(std::int64_t expenseId, const std::string& reason) {
    const std::string trimmedReason = trim(reason);
    // A blank reason is refused before the transaction starts, so nothing is read or deleted.
    if (looksBlank(trimmedReason)) throw FormatException("Укажите причину удаления");
    requireTypedText(trimmedReason, "Причина удаления");

    database_.transaction([&] {
        const std::optional<SqlRow> expense =
            _db().queryOne("SELECT amount_minor FROM expenses WHERE id = ?", {expenseId});
        if (!expense) throw FormatException("Расход не найден");
        _db().execute("DELETE FROM expenses WHERE id = ?", {expenseId});
        // The cash movement stays: the money left the drawer whatever became of the record.
        audit_.record("expense.recorded", "expense",
                      {.entityId = expenseId,
                       .oldValue = Money::fromSql((*expense)["amount_minor"]).format(true),
                       .newValue = "удалён",
                       .reason = trimmedReason});
    });
}

std::vector<Expense> ExpensesRepository::listExpenses(Instant from, Instant to) {
    // The bounds are used as start inclusive and end exclusive, both here and in the profit
    // report.
    const Period period = Period::days(from, to);
    std::vector<Expense> expenses;
    // The inner join drops any expense whose category row no longer exists; archived categories
    // still join.
    for (const SqlRow& row : _db().query("SELECT e.*, c.name AS category_name, c.code AS category_code "
                                         "FROM expenses e JOIN expense_categories c ON c.id = e.category_id "
                                         "WHERE e.spent_at >= ? AND e.spent_at < ? ORDER BY e.spent_at DESC, e.id DESC",
                                         {period.sqlStart(), period.sqlEnd()})) {
        expenses.push_back(Expense::fromMap(row));
    }
    return expenses;
}

std::vector<ExpenseCategory> ExpensesRepository::expenseCategories() {
    std::vector<ExpenseCategory> categories;
    // Archived categories are left out of this list, though addExpense accepts them.
    for (const SqlRow& row : _db().query("SELECT * FROM expense_categories WHERE archived = 0 ORDER BY name, id")) {
        categories.push_back(ExpenseCategory::fromMap(row));
    }
    return categories;
}

ProfitReport ExpensesRepository::profitReport(Instant from, Instant to) {
    const Period period = Period::days(from, to);
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    // The summary's net sales; its stock and best-seller parts would be read only to be dropped.
    const ReportSummary summary = reports_.salesAndReturns(from, to);

    // Posted as the documents are read: a status this program does not know counts as posted.
    const Money writeOffs = summedKopecks(
        _db().scalar("SELECT SUM(total_minor) FROM documents WHERE type = 'writeoff' "
                     "AND status NOT IN ('draft', 'cancelled', 'corrected') AND created_at >= ? AND created_at < ?",
                     bounds));
    // The same join as in listExpenses, so the report counts the same expenses the list shows.
    const Money expenses = summedKopecks(
        _db().scalar("SELECT SUM(e.amount_minor) FROM expenses e JOIN expense_categories c ON c.id = e.category_id "
                     "WHERE e.spent_at >= ? AND e.spent_at < ?",
                     bounds));
    // Every kind of movement counts: sales, returns, collections, deposits, shift differences,
    // expenses and partner payments.
    const SqlRow cash = *_db().queryOne(
        "SELECT SUM(CASE WHEN amount_minor > 0 THEN amount_minor END) AS cash_in, "
        "SUM(CASE WHEN amount_minor < 0 THEN -amount_minor END) AS cash_out "
        "FROM cash_movements WHERE created_at >= ? AND created_at < ?",
        bounds);

    // The figures are handed over as read; no profit is computed here.
    return ProfitReport({
        .revenueMoney = summary.revenueMoney(),
        .costMoney = summary.costMoney(),
        .writeOffsMoney = writeOffs,
        .expensesMoney = expenses,
        .cashInMoney = summedKopecks(cash["cash_in"]),
        .cashOutMoney = summedKopecks(cash["cash_out"]),
    });
}

}  // namespace kavro
