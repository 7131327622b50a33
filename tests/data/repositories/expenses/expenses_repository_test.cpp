/*
 * Tests for the expenses repository, run against a till fixture that has a cashier with an open
 * shift. The fixture's cash is moved in first, then expenses are recorded, refused, deleted and
 * listed. After each step the tests read the expenses, cash_movements and audit_log tables.
 * Recording a cash expense writes a negative collection movement tied to the expense, and deleting
 * the expense leaves that movement in place. A second fixture seeds a month of sales, returns,
 * write-offs and cash moves, and the profit report's figures are checked against sums worked out
 * by hand.
 */
#include "data/repositories/expenses/expenses_repository.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/report_month_fixture.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/till_fixture.h"

namespace kavro {
namespace {

using test::rub;

const std::string kNbsp = "\u00A0";

class ExpensesTest : public test::TillFixture {
public:
    ExpensesRepository& expenses() { return repo().expenses(); }
    // The query yields one value, and count hands it back as an integer, so this is the id of the
    // category with that code.
    std::int64_t category(const std::string& code) {
        return count("SELECT id FROM expense_categories WHERE code = ?", {code});
    }
    // Records an expense with empty counterparty, document number and note, by the fixture's
    // cashier. A categoryId of 0 picks the rent category, and the returned value is the new
    // expense id.
    std::int64_t add(Money amount, const std::string& method, Instant spentAt = kNow, std::int64_t categoryId = 0) {
        return expenses().addExpense(amount, categoryId ? categoryId : category("rent"), "", "", cashierId, "", method,
                                     spentAt);
    }
    // Both the recording and the deletion of an expense are logged under this one action, so
    // ordering by id puts the recording first.
    std::vector<SqlRow> audit() {
        return rows("SELECT * FROM audit_log WHERE action = 'expense.recorded' ORDER BY id");
    }
};

TEST_F(ExpensesTest, RefusalsLeaveNothingWritten) {
    // The deposit gives the drawer 100 rubles and is the one cash movement that the checks below
    // expect to survive every refusal.
    repo().shifts().moveCash(rub(100), cashierId, "", "deposit");
    const std::int64_t rent = category("rent");
    struct Case {
        const char* scenario;
        Money amount;
        std::int64_t categoryId;
        const char* method;
        const char* message;
    };
    // The first case pairs a zero amount with an unknown category and still gets the amount
    // message, so the amount is checked before the category is looked up. The last case asks for
    // one kopeck more than the 100 rubles in the drawer.
    const Case cases[] = {
        {"zero amount, before the unknown category is looked up", Money::zero, 9999, "cash", "Введите сумму расхода"},
        {"negative amount", rub(-5), rent, "card", "Введите сумму расхода"},
        {"unknown category", rub(5), 9999, "card", "Статья расхода не найдена"},
        {"more cash than the drawer holds", rub(100) + test::kop(1), rent, "cash", "В кассе недостаточно наличных"},
    };
    for (const Case& c : cases) {
        // refusal returns the text of the error the call raised. The scenario is streamed in so a
        // failure names its case.
        EXPECT_EQ(refusal([&] { add(c.amount, c.method, kNow, c.categoryId); }), c.message) << c.scenario;
    }
    // No refused call left an expense, a cash movement or an audit row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements"), 1);
    EXPECT_TRUE(audit().empty());

    // The same amount paid another way needs no cash and moves none.
    add(rub(100) + test::kop(1), "card");
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements"), 1);
    // A card expense does not touch the drawer, so it still holds the 100 rubles deposited.
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(100));
}

TEST_F(ExpensesTest, CashExpenseLeavesTheDrawerAndStaysOutWhenDeleted) {
    repo().shifts().moveCash(rub(2000), cashierId, "", "deposit");
    // The counterparty, document number and note are padded with spaces, and the checks below
    // expect them stored trimmed.
    const std::int64_t id = expenses().addExpense(rub(1500), category("utilities"), "  ПАО Энергосбыт ", " 77-1 ",
                                                  cashierId, "  Свет за март ", "cash", TillFixture::kNow);

    const SqlRow expense = rows("SELECT * FROM expenses WHERE id = ?", {id}).at(0);
    // 1500 rubles are stored as 150000 minor units.
    EXPECT_EQ(expense["amount_minor"].integer(), 150000);
    EXPECT_EQ(expense["spent_at"].text(), "2026-03-10 09:00:00");
    EXPECT_EQ(expense["payment_method"].text(), "cash");
    EXPECT_TRUE(expense["supplier_id"].isNull());
    EXPECT_EQ(expense["counterparty"].text(), "ПАО Энергосбыт");
    EXPECT_EQ(expense["document_number"].text(), "77-1");
    EXPECT_EQ(expense["note"].text(), "Свет за март");
    EXPECT_EQ(expense["attachment_path"].text(), "");
    EXPECT_EQ(expense["employee_id"].integer(), cashierId);

    // A cash expense leaves the drawer as a collection movement of minus the amount. Its note is
    // "Расход: " plus the category name, and it points back to the expense through ref_type and
    // ref_id. 2000 deposited less 1500 leaves 500.
    const SqlRow cash = rows("SELECT * FROM cash_movements ORDER BY id DESC LIMIT 1").at(0);
    EXPECT_EQ(cash["type"].text(), "collection");
    EXPECT_EQ(cash["amount_minor"].integer(), -150000);
    EXPECT_EQ(cash["note"].text(), "Расход: Коммунальные услуги");
    EXPECT_EQ(cash["employee_id"].integer(), cashierId);
    EXPECT_EQ(cash["shift_id"].integer(), shiftId);
    EXPECT_EQ(cash["ref_type"].text(), "expense");
    EXPECT_EQ(cash["ref_id"].integer(), id);
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(500));

    // A blank reason is refused even for the unknown id 9999, so the reason is checked before the
    // expense is looked up.
    EXPECT_EQ(refusal([&] { expenses().deleteExpense(id, "   "); }), "Укажите причину удаления");
    EXPECT_EQ(refusal([&] { expenses().deleteExpense(9999, "  "); }), "Укажите причину удаления");
    EXPECT_EQ(refusal([&] { expenses().deleteExpense(9999, "Ошибка"); }), "Расход не найден");
    expenses().deleteExpense(id, "  Записан дважды ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    // Deleting the expense removes its row but not the cash movement, so the drawer stays at 500.
    EXPECT_EQ(repo().shifts().cashOnHand(), rub(500));

    const std::vector<SqlRow> entries = audit();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["entity"].text(), "expense");
    EXPECT_EQ(entries[0]["entity_id"].integer(), id);
    EXPECT_EQ(entries[0]["old_value"].text(), "");
    // The recorded value is the category name and the amount formatted with a no-break space as
    // the thousands separator and before the ruble sign, and a comma before the kopecks. The
    // reason is the trimmed note.
    EXPECT_EQ(entries[0]["new_value"].text(), "Коммунальные услуги: 1" + kNbsp + "500,00" + kNbsp + "₽");
    EXPECT_EQ(entries[0]["reason"].text(), "Свет за март");
    EXPECT_EQ(entries[1]["entity_id"].integer(), id);
    // The deletion row keeps the amount without the category as its old value. Its reason is the
    // trimmed deletion reason.
    EXPECT_EQ(entries[1]["old_value"].text(), "1" + kNbsp + "500,00" + kNbsp + "₽");
    EXPECT_EQ(entries[1]["new_value"].text(), "удалён");
    EXPECT_EQ(entries[1]["reason"].text(), "Записан дважды");
}

// The new cashier has no shift open, so the cash movement for 30 rubles (-3000 minor units) is
// stored with no shift id.
TEST_F(ExpensesTest, CashExpenseWithoutAnOpenShiftBelongsToNoShift) {
    const std::int64_t accountant = addCashier("Бухгалтер");
    repo().shifts().moveCash(rub(50), accountant, "", "deposit");
    expenses().addExpense(rub(30), category("bank"), "", "", accountant, "", "cash", kNow);
    const SqlRow cash = rows("SELECT * FROM cash_movements ORDER BY id DESC LIMIT 1").at(0);
    EXPECT_EQ(cash["amount_minor"].integer(), -3000);
    EXPECT_TRUE(cash["shift_id"].isNull());
}

// The period runs from 00:00 on March 1 to 15:00 on March 2. Yet the 23:59 expenses of March 2 are
// listed, so the end is widened to the whole local day. The expense one second before March 1 and
// the one on March 3 fall outside.
TEST_F(ExpensesTest, ListHoldsTheLocalDaysNewestFirst) {
    const Instant march1 = localInstant(2026, 3, 1);
    const std::int64_t early = add(rub(1), "card", march1);  // 00:00 on the first day
    add(rub(2), "card", march1 - 1);                         // the day before
    const std::int64_t late = add(rub(3), "card", localInstant(2026, 3, 2, 23, 59));
    const std::int64_t sameTime = add(rub(4), "card", localInstant(2026, 3, 2, 23, 59), category("salary"));
    add(rub(5), "card", localInstant(2026, 3, 3));  // the day after

    const std::vector<Expense> list = expenses().listExpenses(march1, localInstant(2026, 3, 2, 15));
    ASSERT_EQ(list.size(), 3u);
    // Two expenses share 23:59, and the later-added one comes first, so ties in time fall to the
    // higher id.
    EXPECT_EQ(list[0].id(), sameTime);
    EXPECT_EQ(list[0].categoryName(), "Зарплата");
    EXPECT_EQ(list[0].amountMoney(), rub(4));
    EXPECT_EQ(list[1].id(), late);
    EXPECT_EQ(list[1].categoryName(), "Аренда");
    EXPECT_EQ(list[2].id(), early);
    EXPECT_EQ(list[2].spentAt(), march1);
}

// Archiving marketing drops it from the list. The remaining eleven names are in alphabetical
// order.
TEST_F(ExpensesTest, CategoriesAreTheActiveOnesByName) {
    db().execute("UPDATE expense_categories SET archived = 1 WHERE code = 'marketing'");
    std::vector<std::string> names;
    for (const ExpenseCategory& c : expenses().expenseCategories()) names.push_back(c.name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Аренда", "Банковская комиссия", "Доставка", "Зарплата", "Коммунальные услуги",
                                        "Налоги и взносы", "Прочие расходы", "Ремонт и обслуживание",
                                        "Связь и интернет", "Хозяйственные расходы", "Эквайринг"}));
    // An archived category still takes an expense.
    EXPECT_NO_THROW(add(rub(1), "card", kNow, category("marketing")));
}

// The report-month fixture seeds the month whose figures the comments below add up.
class ProfitTest : public test::ReportMonthFixture {};

TEST_F(ProfitTest, MonthAddsUpByHand) {
    const ProfitReport report = repo().expenses().profitReport(firstDay(), lastDay());
    EXPECT_EQ(report.revenueMoney(), rub(1630));  // 1 920,00 sold less 290,00 returned
    EXPECT_EQ(report.costMoney(), rub(1008));     // 1 186,00 less 178,00
    EXPECT_EQ(report.writeOffsMoney(), rub(50));  // the cancelled one and the receipt do not count
    EXPECT_EQ(report.expensesMoney(), rub(300));  // rent and utilities; the deleted one is gone
    EXPECT_EQ(report.cashInMoney(), rub(3070));   // deposit 2 000 + 720 + 200 + 150
    EXPECT_EQ(report.cashOutMoney(), rub(540));   // refunds 90 + 200, utilities 100, the deleted 150
    // Gross profit is revenue less cost: 1630 - 1008 = 622.
    EXPECT_EQ(report.grossProfitMoney(), rub(622));
    // Operating profit takes write-offs and expenses off gross profit: 622 - 50 - 300 = 272.
    EXPECT_EQ(report.operatingProfitMoney(), rub(272));
    // Cash flow is cash in less cash out: 3070 - 540 = 2530.
    EXPECT_EQ(report.cashFlowMoney(), rub(2530));

    // A span with no activity must give zero for every figure, derived ones included.
    const ProfitReport quiet = repo().expenses().profitReport(at(1, 1, 0), at(1, 5, 0));
    for (Money figure :
         {quiet.revenueMoney(), quiet.costMoney(), quiet.writeOffsMoney(), quiet.expensesMoney(), quiet.cashInMoney(),
          quiet.cashOutMoney(), quiet.grossProfitMoney(), quiet.operatingProfitMoney(), quiet.cashFlowMoney()}) {
        EXPECT_EQ(figure, Money::zero);
    }
}

// Only documents of type writeoff whose status is posted or done count. Each is taken by its
// creation time inside the period. Draft, corrected, internal_use and supplier_return documents,
// and the one at the first instant after the period, are all left out. The fixture's 50 plus 23
// makes 73.
TEST_F(ProfitTest, WriteOffsArePostedWriteOffsByTheirCreationDay) {
    insertDocument("writeoff", "draft", rub(7), at(2, 27, 10));
    insertDocument("writeoff", "corrected", rub(11), at(2, 27, 10));
    insertDocument("internal_use", "posted", rub(13), at(2, 27, 10));
    insertDocument("supplier_return", "posted", rub(17), at(2, 27, 10));
    insertDocument("writeoff", "posted", rub(19), at(3, 1, 0));  // first instant after the period
    insertDocument("writeoff", "done", rub(23), at(2, 28, 10));  // an older file's code reads as posted
    EXPECT_EQ(repo().expenses().profitReport(firstDay(), lastDay()).writeOffsMoney(), rub(73));
}

}  // namespace
}  // namespace kavro
