/*
 * Keeps cashiers' shifts and the drawer's cash journal, where each cash_movements row adds its
 * signed amount_minor to the cash on hand. Opening a shift snapshots that total as its opening
 * cash. The report sums the shift's movements by kind and by partner reference. Closing compares
 * the counted cash with the report's expected cash and writes any difference back to the journal
 * as a shortage or surplus. Manual deposits and collections go through moveCash, and writes run
 * inside database transactions with an audit record.
 */
#include "data/repositories/shifts/shifts_repository.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

// Each SUM here is NULL when no row matches its CASE, and summedKopecks turns that into zero.
Money kopecksOf(const SqlRow& row, std::string_view column) { return summedKopecks(row[column]); }

// The kinds of cash movement a shift report and the day's summary break the journal into.
// Partner payments and expenses are written as collections and deposits too, but with a reference
// of their own: only the rows without one were moved by hand, the rest count in the net alone.
constexpr const char* kSumsByKind =
    "SUM(CASE WHEN type = 'sale' THEN amount_minor END) AS sales, "
    "SUM(CASE WHEN type = 'return' THEN amount_minor END) AS returns, "
    "SUM(CASE WHEN type = 'deposit' AND ref_type = '' THEN amount_minor END) AS deposits, "
    "SUM(CASE WHEN type = 'collection' AND ref_type = '' THEN amount_minor END) AS collections";

// A shift's report lists every part of the cash it expects: beside the kinds above, the cash of
// partner payments and expenses, by the reference they were written with.
constexpr const char* kPartnerSums =
    "SUM(CASE WHEN ref_type = 'customer_payment' AND amount_minor > 0 THEN amount_minor END) AS customer_in, "
    "SUM(CASE WHEN ref_type = 'customer_payment' AND amount_minor < 0 THEN amount_minor END) AS customer_out, "
    "SUM(CASE WHEN ref_type = 'supplier_payment' AND amount_minor < 0 THEN amount_minor END) AS supplier_out, "
    "SUM(CASE WHEN ref_type = 'supplier_payment' AND amount_minor > 0 THEN amount_minor END) AS supplier_in, "
    "SUM(CASE WHEN ref_type = 'expense' THEN amount_minor END) AS expenses";

}  // namespace

ShiftsRepository::ShiftsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit)
    : database_(database), steps_(steps), audit_(audit) {}

SqliteConnection& ShiftsRepository::_db() { return database_.db(); }

SqlRow ShiftsRepository::openShift(std::int64_t employeeId) {
    // The look-up and the insert run in one transaction; an existing open shift is returned
    // unchanged.
    return database_.transaction([&]() -> SqlRow {
        if (const std::optional<std::int64_t> open = openShiftIdFor(employeeId)) {
            return *_db().queryOne("SELECT * FROM shifts WHERE id = ?", {*open});
        }
        // The opening cash is the whole journal's total at this moment, earlier shortages and
        // surpluses included.
        const Money openingCash = cashOnHand();
        _db().execute("INSERT INTO shifts (employee_id, opening_cash_minor) VALUES (?, ?)",
                      {employeeId, openingCash.minor()});
        const std::int64_t shiftId = _db().lastInsertRowid();
        audit_.record("shift.opened", "shift",
                      {.entityId = shiftId, .newValue = "В кассе на начало " + openingCash.format(true)});
        return *_db().queryOne("SELECT * FROM shifts WHERE id = ?", {shiftId});
    });
}

std::optional<std::int64_t> ShiftsRepository::openShiftIdFor(std::int64_t employeeId) {
    // Only rows with no closed_at count as open; with several, the highest id is taken.
    return _db()
        .scalar("SELECT id FROM shifts WHERE employee_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1",
                {employeeId})
        .toInt();
}

ShiftReport ShiftsRepository::shiftReport(std::int64_t shiftId, std::optional<Money> countedCash) {
    const std::optional<SqlRow> shift = _db().queryOne("SELECT * FROM shifts WHERE id = ?", {shiftId});
    // An unknown id is a user-facing error; a shift with no movements still reports, its sums all
    // zero.
    if (!shift) throw FormatException("Смена не найдена");

    // The shortage or surplus written at closing is left out, so a closed shift reports the same
    // figures as it did when it was counted.
    const SqlRow cash = *_db().queryOne(std::string("SELECT ") + kSumsByKind + ", " + kPartnerSums +
                                            ", SUM(amount_minor) AS net FROM cash_movements "
                                            "WHERE shift_id = ? AND type NOT IN ('shortage', 'surplus')",
                                        {shiftId});
    // Card money comes from the shift's sales, not the cash journal, and does not enter the
    // expected cash.
    const Money cardTotal =
        summedKopecks(_db().scalar("SELECT SUM(cashless_minor) FROM sales WHERE shift_id = ?", {shiftId}));

    const Money openingCash = kopecksOf(*shift, "opening_cash_minor");
    std::optional<Money> counted = countedCash;
    // A stored count is used only when the column holds a number, so an open shift leaves counted
    // empty.
    if (!counted && (*shift)["counted_cash_minor"].isNumber()) counted = kopecksOf(*shift, "counted_cash_minor");

    // Outflow sums are negative in the journal and negated here, so refunds, collections, customer
    // refunds, supplier payments and expenses read as positive sizes.
    ShiftReport::Fields fields{
        .openingCash = openingCash,
        .cashSales = kopecksOf(cash, "sales"),
        .cardTotal = cardTotal,
        .refunds = -kopecksOf(cash, "returns"),
        .deposits = kopecksOf(cash, "deposits"),
        .collections = -kopecksOf(cash, "collections"),
        .customerReceipts = kopecksOf(cash, "customer_in"),
        .customerRefunds = -kopecksOf(cash, "customer_out"),
        .supplierPayments = -kopecksOf(cash, "supplier_out"),
        .supplierRefunds = kopecksOf(cash, "supplier_in"),
        .expenses = -kopecksOf(cash, "expenses"),
        .expectedCash = openingCash + kopecksOf(cash, "net"),
        .countedCash = counted,
    };
    // Whatever the parts above do not name still counts in the expected cash, so it is listed too.
    fields.otherCash = fields.expectedCash - fields.openingCash - fields.cashSales + fields.refunds - fields.deposits +
                       fields.collections - fields.customerReceipts + fields.customerRefunds + fields.supplierPayments -
                       fields.supplierRefunds + fields.expenses;
    // Example: opening 1000, sales 500 and returns −200 alone give net 300, expected 1300, refunds
    // 200 and otherCash 1300 − 1000 − 500 + 200 = 0.
    return ShiftReport(fields);
}

ShiftReport ShiftsRepository::closeShift(std::int64_t employeeId, const std::string& comment, Money counted) {
    // Cash in a drawer cannot be below nothing; such a count is a typing slip, not a shortage.
    if (counted < Money::zero) throw FormatException("Пересчитанная сумма не может быть отрицательной");
    requireTypedAmount(counted);
    const std::string reason = trim(comment);
    // The comment is trimmed first, so one made only of spaces counts as blank below.
    requireTypedLines(reason, "Комментарий");

    // The checks above run before the transaction; the look-up, update, journal row and audit
    // record below run inside it.
    return database_.transaction([&]() -> ShiftReport {
        const std::optional<std::int64_t> shift = openShiftIdFor(employeeId);
        if (!shift) throw FormatException("Нет открытой смены");
        const std::int64_t shiftId = *shift;

        // The report is built with the given count, and its expected cash leaves out any shortage
        // or surplus of this shift.
        const ShiftReport report = shiftReport(shiftId, counted);
        const Money expected = report.expectedCash();
        // Example: counted 950 against expected 1000 gives −50, which needs a comment and becomes
        // a shortage row of −50.
        const Money difference = counted - expected;
        if (difference != Money::zero && looksBlank(reason)) {
            throw FormatException("Расхождение " + difference.format(true) + " — опишите причину");
        }

        // The closer is the audit actor when one is set, else the shift's own employee.
        const std::int64_t closedBy = audit_.actorId().value_or(employeeId);
        _db().execute(
            "UPDATE shifts SET closed_at = ?, counted_cash_minor = ?, expected_cash_minor = ?, difference_minor = ?, "
            "comment = ?, closed_by = ? WHERE id = ?",
            {Period::formatForSql(clock_.now()), counted.minor(), expected.minor(), difference.minor(), reason,
             closedBy, shiftId});

        // The difference is recorded with its own sign and tied to the shift both as its shift and
        // as its reference; zero writes no row.
        if (difference < Money::zero) {
            steps_.recordCash(difference, employeeId, "Недостача по смене", shiftId, CashMovementType::shortage,
                              MovementRef::shift, shiftId);
        } else if (difference > Money::zero) {
            steps_.recordCash(difference, employeeId, "Излишек по смене", shiftId, CashMovementType::surplus,
                              MovementRef::shift, shiftId);
        }

        audit_.record("shift.closed", "shift",
                      {.entityId = shiftId,
                       .oldValue = "Ожидалось " + expected.format(true),
                       .newValue = "Пересчитано " + counted.format(true),
                       .reason = reason});
        // Rebuilt after the update; since shortage and surplus rows are excluded, its figures
        // match the report checked above.
        return shiftReport(shiftId, counted);
    });
}

Money ShiftsRepository::cashOnHand() {
    // No filter by store, shift or time: the sum of every movement ever written, with an empty
    // journal read as zero.
    return summedKopecks(_db().scalar("SELECT SUM(amount_minor) FROM cash_movements"));
}

std::map<std::string, Money> ShiftsRepository::cashSummary() {
    // Only movements whose created_at falls within today count, except onHand, which is the whole
    // journal.
    const Period today = Period::day(clock_.now());
    const SqlRow cash = *_db().queryOne(
        std::string("SELECT ") + kSumsByKind + " FROM cash_movements WHERE created_at >= ? AND created_at < ?",
        {today.sqlStart(), today.sqlEnd()});
    return {
        {"onHand", cashOnHand()},
        {"cashSales", kopecksOf(cash, "sales")},
        {"refunded", -kopecksOf(cash, "returns")},
        {"collected", -kopecksOf(cash, "collections")},
        {"deposited", kopecksOf(cash, "deposits")},
    };
}

void ShiftsRepository::moveCash(Money amount, std::int64_t employeeId, const std::string& comment,
                                const std::string& type) {
    // Only the two manual kinds are accepted; any other type string is refused before the amount
    // is checked.
    const bool collection = type == CashMovementType::collection;
    if (!collection && type != CashMovementType::deposit) throw FormatException("Неверный тип операции");
    // Anything under one kopeck, zero and negatives alike, is refused; the sign comes from the
    // type instead.
    if (amount < Money::fromMinor(1)) throw FormatException("Введите сумму");
    requireTypedAmount(amount);
    if (collection) {
        // A collection may not take out more than the journal holds; a deposit has no upper bound
        // here beyond the typed-amount check.
        const Money onHand = cashOnHand();
        if (amount > onHand) throw FormatException("В кассе только " + onHand.format(true));
    }
    const std::string note = trim(comment);
    requireTypedLines(note, "Комментарий");

    database_.transaction([&] {
        // Without an open shift the movement is recorded with no shift id.
        const std::optional<std::int64_t> shiftId = openShiftIdFor(employeeId);
        // Collections are written negative and deposits positive; unlike partner payments, no
        // reference kind or id is passed.
        steps_.recordCash(collection ? -amount : amount, employeeId, note, shiftId, type);
        audit_.record("cash.moved", "cash",
                      {.newValue = std::string(collection ? "Инкассация" : "Внесение") + " " + amount.format(true),
                       .reason = note});
    });
}

}  // namespace kavro
