/*
 * Exercises the shift repository on the till fixture, which already has an open shift for
 * cashierId as shiftId, the coffee and tea products, and helpers that count rows and return a
 * call's refusal message. Each test drives opening, cash moves, sales, returns and closing through
 * the repository. It then reads shifts, cash_movements and audit_log back with raw SQL to check
 * exactly what was written. Refused calls are checked by comparing row counts before and after,
 * since a refusal must leave no movement, audit entry or closed shift behind.
 */
#include "data/repositories/shifts/shifts_repository.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/audit/audit_service.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/repositories/till_fixture.h"

namespace kavro {
namespace {

using test::kop;
using test::rub;

// Amounts in messages and audit values put a non-breaking space before the rouble sign, so
// expected texts must be built with this character and not an ordinary space.
const std::string kNbsp = "\u00A0";
// Builds an amount the way the repository formats it: rubles("350,00") gives the digits, a
// non-breaking space, then the sign.
std::string rubles(const std::string& amount) { return amount + kNbsp + "₽"; }

class ShiftsTest : public test::TillFixture {
public:
    // Returns rows in insertion order, so front() is the earliest entry of that action and back()
    // the latest.
    std::vector<SqlRow> audit(const std::string& action) {
        return rows("SELECT * FROM audit_log WHERE action = ? ORDER BY id", {action});
    }
    // Counts every movement, whoever wrote it; a refused call must leave this number unchanged.
    std::int64_t cashRows() { return count("SELECT COUNT(*) FROM cash_movements"); }
};

// A second openShift for a cashier who already has an open shift returns that row and inserts
// nothing, so there is still one shift and one shift.opened entry.
TEST_F(ShiftsTest, OpeningTwiceResumesTheSameShift) {
    const SqlRow again = repo().shifts().openShift(cashierId);
    EXPECT_EQ(again["id"].integer(), shiftId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM shifts"), 1);
    const std::vector<SqlRow> opened = audit("shift.opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["entity"].text(), "shift");
    EXPECT_EQ(opened[0]["entity_id"].integer(), shiftId);
    // The fixture's drawer holds nothing, so the opening cash recorded in the audit value is zero.
    EXPECT_EQ(opened[0]["new_value"].text(), "В кассе на начало " + rubles("0,00"));

    EXPECT_EQ(repo().shifts().openShiftIdFor(cashierId), shiftId);
    const SqlRow open = *db().queryOne("SELECT * FROM shifts WHERE id = ?", {shiftId});
    EXPECT_TRUE(open["closed_at"].isNull());
    EXPECT_EQ(open["store_id"].integer(), 1);
    EXPECT_EQ(open["cash_register_id"].integer(), 1);
}

// Opening cash is the sum of the whole cash journal, not the last shift's figures: 300,00 from the
// cashier plus 50,00 from an employee with no shift gives 35000 kopecks.
TEST_F(ShiftsTest, OpeningCashIsTheWholeJournalWhoeverMovedIt) {
    repo().shifts().moveCash(rub(300), cashierId, "Размен", "deposit");
    const std::int64_t noShift = addCashier("Бухгалтер");
    repo().shifts().moveCash(rub(50), noShift, "", "deposit");

    const std::int64_t next = addCashier("Вторая смена");
    const SqlRow shift = repo().shifts().openShift(next);
    EXPECT_EQ(shift["opening_cash_minor"].integer(), 35000);
    EXPECT_EQ(shift["employee_id"].integer(), next);
    EXPECT_EQ(audit("shift.opened").back()["new_value"].text(), "В кассе на начало " + rubles("350,00"));
    // A deposit alone does not open a shift for the employee who made it.
    EXPECT_FALSE(repo().shifts().openShiftIdFor(noShift));
}

TEST_F(ShiftsTest, ShiftWithSalesReturnAndCashMovesReportsAndClosesAsCountedByHand) {
    // The 1000,00 deposit is made while the cashier's shift is open, so it counts toward this
    // shift's deposits.
    repo().shifts().moveCash(rub(1000), cashierId, "Размен", "deposit");
    // Cash: 200,00 due, 500,00 given.
    const Sale cash =
        repo().sales().createSale(rub(500), Money::zero, Money::zero, "", cashierId, cart({{coffeeId, 1}}));
    // Mixed: 550,00 less 50,00, of it 300,00 by card and 200,00 in cash.
    repo().sales().createSale(rub(200), rub(300), rub(50), "Акция", cashierId, cart({{coffeeId, 2}, {teaId, 1}}));
    // Card: 300,00.
    repo().sales().createSale(Money::zero, rub(300), Money::zero, "", cashierId, cart({{teaId, 2}}));
    // Returning the cash sale takes its 200,00 back out of the drawer; it shows up as refunds()
    // while cashSales() stays at 400,00.
    repo().returns().returnSale(cash.id(), cashierId);
    repo().shifts().moveCash(rub(700), cashierId, "  Инкассация в банк ", "collection");
    // Cash put in by someone without a shift is in the drawer but in no shift's report.
    repo().shifts().moveCash(rub(70), addCashier("Бухгалтер"), "", "deposit");
    // The actor set here is the logged-in employee, who becomes closed_by when the shift is closed
    // below.
    repo().audit().setActor(cashierId, "Анна Кассирова");

    // An open shift's report has no counted cash yet, and its difference is zero rather than
    // measured against nothing.
    const ShiftReport report = repo().shifts().shiftReport(shiftId);
    EXPECT_EQ(report.openingCash(), Money::zero);
    EXPECT_EQ(report.cashSales(), rub(400));
    EXPECT_EQ(report.cardTotal(), rub(600));
    EXPECT_EQ(report.refunds(), rub(200));
    EXPECT_EQ(report.deposits(), rub(1000));
    EXPECT_EQ(report.collections(), rub(700));
    // 0 + 400 − 200 + 1000 − 700.
    EXPECT_EQ(report.expectedCash(), rub(500));
    EXPECT_FALSE(report.countedCash());
    EXPECT_EQ(report.differenceMoney(), Money::zero);
    // cashOnHand sums the whole journal: this shift's expected 500,00 plus the 70,00 deposited
    // outside any shift gives 570,00.
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(570));

    // 50,00 short: refused without a reason, and nothing changes.
    const std::int64_t before = cashRows();
    // The difference is counted less expected, 450 − 500 = −50,00; a comment of only spaces counts
    // as no reason, so the close is refused.
    EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, "  ", rub(450)); }),
              "Расхождение " + rubles("-50,00") + " — опишите причину");
    EXPECT_TRUE(repo().shifts().openShiftIdFor(cashierId));
    EXPECT_EQ(cashRows(), before);
    EXPECT_TRUE(audit("shift.closed").empty());

    // With a reason the same count is accepted, and the stored comment is trimmed.
    const ShiftReport closed = repo().shifts().closeShift(cashierId, " Сдача не та ", rub(450));
    EXPECT_EQ(closed.expectedCash(), rub(500));
    EXPECT_EQ(closed.countedCash(), rub(450));
    EXPECT_EQ(closed.differenceMoney(), -rub(50));
    EXPECT_EQ(closed.cashSales(), rub(400));
    EXPECT_EQ(closed.collections(), rub(700));

    const SqlRow shift = *db().queryOne("SELECT * FROM shifts WHERE id = ?", {shiftId});
    EXPECT_EQ(shift["closed_at"].text(), "2026-03-10 09:00:00");
    // Stored figures are in kopecks: 450,00 counted, 500,00 expected, −50,00 difference.
    EXPECT_EQ(shift["counted_cash_minor"].integer(), 45000);
    EXPECT_EQ(shift["expected_cash_minor"].integer(), 50000);
    EXPECT_EQ(shift["difference_minor"].integer(), -5000);
    EXPECT_EQ(shift["comment"].text(), "Сдача не та");
    EXPECT_EQ(shift["closed_by"].integer(), cashierId);

    // Closing short writes a shortage movement of exactly the difference, linked to the shift both
    // through shift_id and through ref_type and ref_id.
    const SqlRow shortage = *db().queryOne("SELECT * FROM cash_movements ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(shortage["type"].text(), "shortage");
    EXPECT_EQ(shortage["amount_minor"].integer(), -5000);
    EXPECT_EQ(shortage["note"].text(), "Недостача по смене");
    EXPECT_EQ(shortage["employee_id"].integer(), cashierId);
    EXPECT_EQ(shortage["shift_id"].integer(), shiftId);
    EXPECT_EQ(shortage["ref_type"].text(), "shift");
    EXPECT_EQ(shortage["ref_id"].integer(), shiftId);
    // The 70,00 put in outside the shift is still there beside the 450,00 counted.
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(520));

    // Exactly one entry exists, because the refused close above wrote no audit entry.
    const std::vector<SqlRow> closedAudit = audit("shift.closed");
    ASSERT_EQ(closedAudit.size(), 1u);
    EXPECT_EQ(closedAudit[0]["entity_id"].integer(), shiftId);
    EXPECT_EQ(closedAudit[0]["old_value"].text(), "Ожидалось " + rubles("500,00"));
    EXPECT_EQ(closedAudit[0]["new_value"].text(), "Пересчитано " + rubles("450,00"));
    EXPECT_EQ(closedAudit[0]["reason"].text(), "Сдача не та");

    // Read later, the closed shift shows what was counted and the same figures.
    const ShiftReport later = repo().shifts().shiftReport(shiftId);
    EXPECT_EQ(later.countedCash(), rub(450));
    EXPECT_EQ(later.expectedCash(), rub(500));
    EXPECT_EQ(later.differenceMoney(), -rub(50));
    // Given a counted amount as a second argument, the report uses it for the difference instead
    // of the stored count: 500,00 against 500,00 expected gives zero.
    EXPECT_EQ(repo().shifts().shiftReport(shiftId, rub(500)).differenceMoney(), Money::zero);

    // Once closed, the cashier has no open shift, so a second close is refused.
    EXPECT_FALSE(repo().shifts().openShiftIdFor(cashierId));
    EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, "", rub(450)); }), "Нет открытой смены");
}

// The close-shift dialog lists the report's parts: with customers, suppliers and expenses paid in
// cash, the opening cash plus what came in less what went out is still the expected cash.
TEST_F(ShiftsTest, EveryPartOfTheExpectedCashIsReportedOnItsOwn) {
    // One coffee sold for cash adds 200,00 to the shift's cash sales.
    sellForCash({{coffeeId, 1}});
    repo().shifts().moveCash(rub(2000), cashierId, "Размен", "deposit");
    const std::int64_t customer =
        repo().customers().saveCustomer(std::nullopt, "Иван", "", "", "", 0, Money::zero, "").id();
    // An advance brings 3000,00 into the drawer and a cash refund to the customer takes 100,00
    // out; each has its own line in the report.
    repo().customers().payFromCustomer(rub(3000), customer, cashierId, CustomerPaymentKind::advance, "cash", "");
    repo().customers().payFromCustomer(rub(100), customer, cashierId, CustomerPaymentKind::refund, "cash", "");
    // Paid by card: no cash, so no part of the drawer.
    repo().customers().payFromCustomer(rub(999), customer, cashierId, CustomerPaymentKind::repayment, "card", "");
    const std::int64_t supplier = repo().suppliers().saveSupplier(std::nullopt, "Зерно", "", "").id();
    // Paying the supplier takes 700,00 out and the supplier's refund brings 40,00 back.
    repo().suppliers().paySupplier(rub(700), cashierId, SupplierPaymentKind::payment, "cash", "", kNow, supplier);
    repo().suppliers().paySupplier(rub(40), cashierId, SupplierPaymentKind::refund, "cash", "", kNow, supplier);
    // Uses the first expense category, so at least one must already exist in a new database.
    const std::int64_t category = repo().expenses().expenseCategories().at(0).id();
    repo().expenses().addExpense(rub(250), category, "", "", cashierId, "", "cash", kNow);
    // A movement of a kind this program does not write, as an older database may hold.
    db().execute(
        "INSERT INTO cash_movements (amount_minor, type, note, employee_id, shift_id, ref_type) "
        "VALUES (1500, 'deposit', '', ?, ?, 'import')",
        {cashierId, shiftId});

    const ShiftReport report = repo().shifts().shiftReport(shiftId);
    EXPECT_EQ(report.cashSales(), rub(200));
    EXPECT_EQ(report.deposits(), rub(2000));
    EXPECT_EQ(report.customerReceipts(), rub(3000));
    EXPECT_EQ(report.customerRefunds(), rub(100));
    EXPECT_EQ(report.supplierPayments(), rub(700));
    EXPECT_EQ(report.supplierRefunds(), rub(40));
    EXPECT_EQ(report.expenses(), rub(250));
    // The imported row matches none of the named parts, so it is reported as otherCash; this keeps
    // the parts adding up to the expected cash.
    EXPECT_EQ(report.otherCash(), kop(1500));
    EXPECT_EQ(report.expectedCash(), rub(200 + 2000 + 3000 - 100 - 700 + 40 - 250) + kop(1500));
    // Each part is added or subtracted by the direction its cash flows, and together they must
    // equal expectedCash.
    EXPECT_EQ(report.openingCash() + report.cashSales() - report.refunds() + report.deposits() - report.collections() +
                  report.customerReceipts() - report.customerRefunds() - report.supplierPayments() +
                  report.supplierRefunds() - report.expenses() + report.otherCash(),
              report.expectedCash());
}

// Table-driven close: each case decides, by the difference and the comment, whether the close is
// refused and which movement, if any, is written.
TEST_F(ShiftsTest, CloseOutcomesByCountAndComment) {
    // One close attempt: how far the count is off, the comment given, the expected outcome and the
    // movement type that should be written.
    struct Case {
        Money offset;  // counted less expected
        const char* comment;
        // The text refusal() is expected to return; "(accepted)" marks a close that went through.
        std::string refusal;
        const char* movement;  // the shortage or surplus row written, or none
    };
    // An exact count needs no comment and writes nothing. Any non-zero difference, even one
    // kopeck, needs a comment that is not blank; once given, a surplus or shortage row of exactly
    // that difference is written.
    const Case cases[] = {
        {Money::zero, "", "(accepted)", nullptr},
        {rub(30), "", "Расхождение " + rubles("30,00") + " — опишите причину", nullptr},
        {rub(30), "Нашлось в лотке", "(accepted)", "surplus"},
        {-kop(1), " \t", "Расхождение " + rubles("-0,01") + " — опишите причину", nullptr},
        {-kop(1), "Ошибка сдачи", "(accepted)", "shortage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A refused case leaves its shift open, so the next openShift resumes it and its deposit
        // adds to the same shift.
        const std::int64_t shift = repo().shifts().openShift(cashierId)["id"].integer();
        repo().shifts().moveCash(rub(100), cashierId, "", "deposit");
        // Counted cash is derived from the current expected cash, so only the offset decides the
        // outcome, whatever earlier cases added.
        const Money counted = repo().shifts().shiftReport(shift).expectedCash() + c.offset;
        const std::int64_t before = cashRows();
        EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, c.comment, counted); }), c.refusal);
        // The shift must be closed exactly when the close was accepted.
        EXPECT_EQ(count("SELECT COUNT(*) FROM shifts WHERE id = ? AND closed_at IS NULL", {shift}),
                  c.refusal == "(accepted)" ? 0 : 1);
        if (!c.movement) {
            EXPECT_EQ(cashRows(), before);
            continue;
        }
        const SqlRow row = *db().queryOne("SELECT * FROM cash_movements ORDER BY id DESC LIMIT 1");
        EXPECT_EQ(row["type"].text(), c.movement);
        // The movement's amount is the signed offset: +30,00 for the surplus and −0,01 for the
        // shortage.
        EXPECT_EQ(Money::fromSql(row["amount_minor"]), c.offset);
        EXPECT_EQ(row["note"].text(), c.offset > Money::zero ? "Излишек по смене" : "Недостача по смене");
        // Nothing moved outside the shift, so the drawer now holds what was counted.
        EXPECT_EQ(repo().shifts().cashOnHand(), counted);
    }
}

// A count below zero is refused even though a comment is given; the shift stays open and nothing
// is written.
TEST_F(ShiftsTest, NegativeCountIsRefusedAndTheShiftStaysOpen) {
    EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, "Пересчитала", -kop(1)); }),
              "Пересчитанная сумма не может быть отрицательной");
    EXPECT_TRUE(repo().shifts().openShiftIdFor(cashierId));
    // The fixture starts with no cash movements at all.
    EXPECT_EQ(cashRows(), 0);
}

// The count() helper reads the query's first value, so here it returns closed_by itself, not a
// number of rows.
TEST_F(ShiftsTest, ClosedByIsTheLoggedInEmployeeOrElseTheCashier) {
    repo().audit().setActor(1, "Администратор");
    // With the audit actor set to employee 1, that employee is recorded as closed_by.
    repo().shifts().closeShift(cashierId, "", Money::zero);
    EXPECT_EQ(count("SELECT closed_by FROM shifts WHERE id = ?", {shiftId}), 1);

    const std::int64_t next = repo().shifts().openShift(cashierId)["id"].integer();
    repo().employees().clearActor();
    // With no actor set, closed_by falls back to the cashier whose shift is being closed.
    repo().shifts().closeShift(cashierId, "", Money::zero);
    EXPECT_EQ(count("SELECT closed_by FROM shifts WHERE id = ?", {next}), cashierId);
}

TEST_F(ShiftsTest, UnknownShiftHasNoReport) {
    // The fixture holds only one shift, so shiftId + 1 names no shift and the report is refused.
    EXPECT_EQ(refusal([&] { repo().shifts().shiftReport(shiftId + 1); }), "Смена не найдена");
}

TEST_F(ShiftsTest, CashMovesAreCheckedBeforeAnythingIsWritten) {
    repo().shifts().moveCash(rub(100), cashierId, "", "deposit");
    struct Case {
        Money amount;
        const char* type;
        std::string message;
    };
    // An unknown type is refused before the amount is checked, since its zero amount gets the type
    // message. A collection of 10001 kopecks is one kopeck over the 100,00 in the drawer.
    const Case cases[] = {
        {Money::zero, "refund", "Неверный тип операции"},
        {Money::zero, "collection", "Введите сумму"},
        {-rub(5), "deposit", "Введите сумму"},
        {kop(10001), "collection", "В кассе только " + rubles("100,00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(refusal([&] { repo().shifts().moveCash(c.amount, cashierId, "", c.type); }), c.message);
    }
    // Only the setup deposit and its audit entry exist, so no refused move wrote anything.
    EXPECT_EQ(cashRows(), 1);
    EXPECT_EQ(audit("cash.moved").size(), 1u);

    // The whole drawer may be taken out.
    repo().shifts().moveCash(rub(100), cashierId, " В банк ", "collection");
    // Taking out exactly the 100,00 in the drawer is allowed and leaves zero. The collection is
    // stored as a negative amount with a trimmed note, linked to the open shift and to no
    // document.
    EXPECT_EQ(repo().shifts().cashOnHand(), Money::zero);
    const SqlRow row = *db().queryOne("SELECT * FROM cash_movements ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(row["type"].text(), "collection");
    EXPECT_EQ(row["amount_minor"].integer(), -10000);
    EXPECT_EQ(row["note"].text(), "В банк");
    EXPECT_EQ(row["shift_id"].integer(), shiftId);
    EXPECT_EQ(row["ref_type"].text(), "");
    EXPECT_TRUE(row["ref_id"].isNull());
    // Cash audit entries carry no entity id. The new value names the kind and the amount, and the
    // reason is the trimmed note.
    const SqlRow moved = audit("cash.moved").back();
    EXPECT_EQ(moved["entity"].text(), "cash");
    EXPECT_TRUE(moved["entity_id"].isNull());
    EXPECT_EQ(moved["new_value"].text(), "Инкассация " + rubles("100,00"));
    EXPECT_EQ(moved["reason"].text(), "В банк");
    EXPECT_EQ(audit("cash.moved").front()["new_value"].text(), "Внесение " + rubles("100,00"));

    // A deposit needs no open shift, and then belongs to none.
    repo().shifts().moveCash(rub(25), addCashier("Бухгалтер"), "", "deposit");
    // The employee making this deposit has no open shift, so it gets a null shift_id and the
    // shift's deposits stay at 100,00.
    EXPECT_TRUE(db().scalar("SELECT shift_id FROM cash_movements ORDER BY id DESC LIMIT 1").isNull());
    EXPECT_EQ(repo().shifts().shiftReport(shiftId).deposits(), rub(100));
}

TEST_F(ShiftsTest, AmountsBeyondABillionRoublesAreRefusedSoTheDrawerStaysUsable) {
    const std::string tooMuch =
        "Сумма не может быть больше " + rubles("1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00");
    // A value far past the limit; one kopeck over the limit is tried separately below.
    const Money huge = rub(900'000'000'000'000);
    EXPECT_EQ(refusal([&] { repo().shifts().moveCash(huge, cashierId, "", "deposit"); }), tooMuch);
    EXPECT_EQ(refusal([&] { repo().shifts().moveCash(huge, cashierId, "", "deposit"); }), tooMuch);
    EXPECT_EQ(refusal([&] { repo().shifts().moveCash(rub(1'000'000'000) + kop(1), cashierId, "", "deposit"); }),
              tooMuch);
    // The same limit applies to the counted cash given at close.
    EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, "пересчёт", huge); }), tooMuch);
    EXPECT_EQ(cashRows(), 0);

    // The bound itself goes in, and the drawer still sums and closes.
    repo().shifts().moveCash(rub(1'000'000'000), cashierId, "", "deposit");
    repo().shifts().moveCash(rub(1'000'000'000), cashierId, "", "deposit");
    // The limit applies to each amount, not to the drawer: two deposits at the limit sum to twice
    // it and are still read back correctly.
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(2'000'000'000));
    // Counting half the expected cash is accepted with a comment, leaving a difference of minus
    // the limit.
    const ShiftReport closed = repo().shifts().closeShift(cashierId, "часть сдана", rub(1'000'000'000));
    EXPECT_EQ(closed.expectedCash(), rub(2'000'000'000));
    EXPECT_EQ(closed.differenceMoney(), -rub(1'000'000'000));
}

TEST_F(ShiftsTest, CommentsAreBoundedToAThousandCharacters) {
    // One character over the limit; the note of a move and the comment of a close get the same
    // refusal.
    const std::string tooLong(1001, 'x');
    const std::string refused = "Поле «Комментарий» длиннее 1000 символов";
    EXPECT_EQ(refusal([&] { repo().shifts().moveCash(rub(10), cashierId, tooLong, "deposit"); }), refused);
    EXPECT_EQ(refusal([&] { repo().shifts().closeShift(cashierId, tooLong, rub(5)); }), refused);
    EXPECT_EQ(cashRows(), 0);
    // The refused close leaves the shift open.
    EXPECT_TRUE(repo().shifts().openShiftIdFor(cashierId).has_value());
}

// cashSummary's sales, refunds, collections and deposits cover only the current local day, while
// onHand covers the whole journal, so a sale before the day and a collection after it change only
// onHand.
TEST_F(ShiftsTest, CashSummaryCoversTheLocalDay) {
    repo().shifts().moveCash(rub(1000), cashierId, "Размен", "deposit");
    const Sale yesterday = sellForCash({{teaId, 2}});
    const Sale today = sellForCash({{teaId, 1}});
    repo().returns().returnSale(today.id(), cashierId);
    repo().shifts().moveCash(rub(50), cashierId, "", "collection");
    repo().shifts().moveCash(rub(200), cashierId, "", "collection");

    // 10 March in Moscow runs from 9 March 21:00 to 10 March 21:00 UTC.
    db().execute("UPDATE cash_movements SET created_at = '2026-03-09 21:00:00'");
    // The earlier sale is set one second before the local day starts, so its 300,00 leaves
    // cashSales but stays in onHand.
    db().execute("UPDATE cash_movements SET created_at = '2026-03-09 20:59:59' WHERE ref_type = 'sale' AND ref_id = ?",
                 {yesterday.id()});
    // The 200,00 collection, stored as −20000, is set to the exact start of the next local day,
    // which falls outside today, so collected holds only the 50,00.
    db().execute("UPDATE cash_movements SET created_at = '2026-03-10 21:00:00' WHERE amount_minor = -20000");

    const std::map<std::string, Money> summary = repo().shifts().cashSummary();
    const std::map<std::string, Money> expected = {
        {"onHand", rub(1000 + 300 + 150 - 150 - 50 - 200)},
        {"cashSales", rub(150)},
        {"refunded", rub(150)},
        {"collected", rub(50)},
        {"deposited", rub(1000)},
    };
    EXPECT_EQ(summary, expected);
}

}  // namespace
}  // namespace kavro
