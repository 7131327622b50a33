/*
 * Checks SuppliersRepository against the till fixture's database: saving supplier cards with their
 * requisites and refusals, the account that each supplier's documents and payments add up to, the
 * debts list and the one-read book, payments and the cash they move, the statement, and the bounds
 * on typed input. SetUp saves one supplier, and every helper defaults to its id. document posts a
 * tea receipt or return through the documents repository, and pay goes through paySupplier as the
 * fixture's cashier. Tests then read results back through the repository or straight from the
 * tables, and compare each refusal by the exact message text that the fixture's refusal helper
 * returns.
 */
#include "data/repositories/suppliers/suppliers_repository.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/money/typed_amount.h"
#include "core/time/period.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/till_fixture.h"
#include "domain/stock/document_line_input.h"

namespace kavro {
namespace {

// n Cyrillic letters: twice as many bytes, so a bound in characters is told from one in bytes.
std::string letters(std::size_t n) {
    std::string text;
    while (n-- > 0) text += "я";
    return text;
}

using test::kop;
using test::rub;
using Kind = SupplierPaymentKind;

// Non-breaking space that formatted amounts put between digit groups and before the ruble sign, as
// in the audit text "1,00 ₽" below.
const std::string kNbsp = "\u00A0";
// One hour in Instant units, which the due-date checks below show to be seconds: 3650 * 24 * kHour
// is 3650 days.
constexpr Instant kHour = 3600;

class SuppliersTest : public test::TillFixture {
protected:
    void SetUp() override {
        TillFixture::SetUp();
        // Every test starts with this supplier, with an empty note and phone; its id is the
        // default for pay and the one most accounts are read from.
        supplierId = suppliers().saveSupplier(std::nullopt, "ООО «Зерно»", "", "").id();
    }

    SuppliersRepository& suppliers() { return repo().suppliers(); }

    // A posted document of tea at the given unit cost, from or back to the supplier.
    std::int64_t document(const std::string& type, double quantity, Money cost, std::int64_t supplier) {
        // One line of tea, so the document's total is quantity times unit cost: 100 × 100 ₽ gives
        // 10 000,00 ₽. The supplier id is passed as given, which lets a test post against an
        // unknown one.
        return repo().documents().createDocument({{.cost = cost, .product = product(teaId), .quantity = quantity}}, "",
                                                 supplier, std::nullopt, type);
    }
    std::int64_t pay(Money amount, Kind kind, const std::string& method = "bank", const std::string& note = "",
                     Instant paidAt = kNow, std::optional<std::int64_t> supplier = std::nullopt) {
        // Defaults to bank, no note, paid now and the SetUp supplier; the payer is always the
        // fixture's cashier.
        return suppliers().paySupplier(amount, cashierId, kind, method, note, paidAt, supplier.value_or(supplierId));
    }
    void setDueDate(std::int64_t documentId, Instant due) {
        // Writes the due date straight into the table, so a receipt can be past due at the
        // fixture's fixed now regardless of the card's payment term.
        db().execute("UPDATE documents SET due_date = ? WHERE id = ?", {Period::formatForSql(due), documentId});
    }
    Instant createdAt(std::int64_t documentId) {
        // Dereferences the parse result, so it assumes the stored created_at always parses.
        return *Period::parseSql(db().scalar("SELECT created_at FROM documents WHERE id = ?", {documentId}));
    }

    std::int64_t supplierId = 0;
};

// Saving trims every text field and stores each requisite, and saving with default requisites
// clears them. Refusals cover a blank name, a negative credit limit or payment term, and an INN
// that is not exactly 10 or 12 ASCII digits.
TEST_F(SuppliersTest, CardKeepsItsRequisitesAndTheInnRule) {
    const SupplierRequisites full({.fullName = " ООО «Зерно и Ко» ",
                                   .inn = " 7701234567 ",
                                   .kpp = "770101001",
                                   .ogrn = "1027700000000",
                                   .legalAddress = "Москва",
                                   .actualAddress = "Химки",
                                   .bankName = "Банк",
                                   .bankBik = "044525225",
                                   .bankAccount = "40702810000000000001",
                                   .correspondentAccount = "30101810400000000225",
                                   .contactPerson = "Ирина",
                                   .email = "zerno@example.ru",
                                   .contractNumber = "Д-7",
                                   .contractDate = kNow - 30 * 24 * kHour,
                                   .paymentDays = 14,
                                   .creditLimitMoney = rub(1000)});
    // Passing the existing id updates the card in place; the spaces around name, note, phone, full
    // name and INN must be trimmed away.
    const Supplier saved = suppliers().saveSupplier(supplierId, " Зерно ", " опт ", " +7 900 ", full);
    EXPECT_EQ(saved.name(), "Зерно");
    EXPECT_EQ(saved.note(), "опт");
    EXPECT_EQ(saved.phone(), "+7 900");
    const SupplierRequisites& r = saved.requisites();
    EXPECT_EQ(r.fullName(), "ООО «Зерно и Ко»");
    EXPECT_EQ(r.inn(), "7701234567");
    EXPECT_EQ(r.correspondentAccount(), "30101810400000000225");
    EXPECT_EQ(r.contractDate(), kNow - 30 * 24 * kHour);
    EXPECT_EQ(r.paymentDays(), 14);
    EXPECT_EQ(r.creditLimitMoney(), rub(1000));

    // The quick dialog's save with the default requisites empties them all.
    const Supplier plain = suppliers().saveSupplier(supplierId, "Зерно", "", "");
    EXPECT_EQ(plain.requisites().inn(), "");
    EXPECT_EQ(plain.requisites().contractDate(), std::nullopt);
    EXPECT_EQ(plain.requisites().paymentDays(), 0);

    const std::string innRule = "ИНН содержит 10 цифр у организации или 12 у предпринимателя";
    // An empty INN is accepted. Eleven digits, a letter, an inner space and full-width digits are
    // all refused with the same message, so the rule counts only ASCII digits.
    const std::vector<std::pair<std::string, std::string>> inns = {
        {"", "(accepted)"},
        {"1234567890", "(accepted)"},
        {"123456789012", "(accepted)"},
        {"12345678901", innRule},
        {"12345678a0", innRule},
        {"12345 67890", innRule},
        {"１２３４５６７８９０", innRule},
    };
    // Each case saves a new supplier; the streamed INN names the failing case in the test output.
    for (const auto& [inn, outcome] : inns) {
        EXPECT_EQ(
            refusal([&] { suppliers().saveSupplier(std::nullopt, "Х", "", "", SupplierRequisites({.inn = inn})); }),
            outcome)
            << inn;
    }
    EXPECT_EQ(refusal([&] { suppliers().saveSupplier(std::nullopt, "  ", "", ""); }), "Введите поставщика");
    EXPECT_EQ(refusal([&] {
                  suppliers().saveSupplier(std::nullopt, "Х", "", "",
                                           SupplierRequisites({.creditLimitMoney = kop(-1)}));
              }),
              "Лимит задолженности не может быть отрицательным");
    EXPECT_EQ(
        refusal([&] { suppliers().saveSupplier(std::nullopt, "Х", "", "", SupplierRequisites({.paymentDays = -1})); }),
        "Срок оплаты не может быть отрицательным");

    // Archiving keeps the row: the supplier is still found by id afterwards, while an empty id or
    // an unknown one gives nullopt.
    suppliers().archiveSupplier(supplierId);
    EXPECT_EQ(suppliers().supplierById(supplierId)->name(), "Зерно");
    EXPECT_EQ(suppliers().supplierById(std::nullopt), std::nullopt);
    EXPECT_EQ(suppliers().supplierById(999), std::nullopt);
}

// Worked: 100 × 100 ₽ = 10 000 ₽ received, and the cancelled 5 000 ₽ receipt counts nowhere.
// Paying 4 000 ₽ and advancing 1 000 ₽ leaves 5 000 ₽ owed.
TEST_F(SuppliersTest, AccountAddsReceiptsPaymentsAdvancesAndRefunds) {
    document("receipt", 100, rub(100), supplierId);  // 10 000,00
    const std::int64_t cancelled = document("receipt", 50, rub(100), supplierId);
    repo().documents().cancelDocument(cancelled, "ошибка");
    pay(rub(4000), Kind::payment);
    pay(rub(1000), Kind::advance);

    SupplierAccount account = suppliers().supplierAccount(supplierId);
    EXPECT_EQ(account.name(), "ООО «Зерно»");
    EXPECT_EQ(account.receiptsMoney(), rub(10000));
    EXPECT_EQ(account.balanceMoney(), rub(5000));
    EXPECT_TRUE(account.isInDebt());

    // A 500 ₽ refund is netted into payments (4 000 − 500 = 3 500) rather than shown apart, so the
    // balance rises to 10 000 − 3 500 − 1 000 = 5 500.
    pay(rub(500), Kind::refund);
    account = suppliers().supplierAccount(supplierId);
    EXPECT_EQ(account.paymentsMoney(), rub(3500));
    EXPECT_EQ(account.advancesMoney(), rub(1000));
    EXPECT_EQ(account.balanceMoney(), rub(5500));
    EXPECT_EQ(refusal([&] { suppliers().supplierAccount(999); }), "Поставщик не найден");
}

// Overdue is the smaller of the balance and the sum of receipts past their due date: 5 000 of 6
// 000 at first, 3 000 once the balance is 3 000, and nothing once the balance is negative.
TEST_F(SuppliersTest, OverdueIsThePastDuePartOfThePositiveBalance) {
    struct Case {
        Money paid;
        Money overdue;
    };
    // 6 000,00 received in two receipts, 5 000,00 of it past due.
    const std::int64_t late = document("receipt", 50, rub(100), supplierId);
    const std::int64_t onTime = document("receipt", 10, rub(100), supplierId);
    // One receipt two days past due and one due tomorrow, both relative to the fixture's now.
    setDueDate(late, kNow - 2 * 24 * kHour);
    setDueDate(onTime, kNow + 24 * kHour);

    EXPECT_EQ(suppliers().supplierAccount(supplierId).overdueMoney(), rub(5000));
    pay(rub(3000), Kind::payment);  // balance 3 000,00
    SupplierAccount account = suppliers().supplierAccount(supplierId);
    EXPECT_EQ(account.overdueMoney(), rub(3000));
    EXPECT_EQ(account.oldestDue(), kNow - 2 * 24 * kHour);
    pay(rub(3100), Kind::advance);  // balance −100,00
    account = suppliers().supplierAccount(supplierId);
    EXPECT_EQ(account.balanceMoney(), rub(-100));
    EXPECT_EQ(account.overdueMoney(), Money::zero);
    EXPECT_FALSE(account.hasOverdue());
    // oldestDue still reports the late receipt's due date when nothing is overdue, so callers must
    // check hasOverdue rather than rely on oldestDue.
    EXPECT_EQ(account.oldestDue(), kNow - 2 * 24 * kHour);
}

// A balance equal to the limit is not over it, but one kopeck above is; a zero limit means no
// limit at all.
TEST_F(SuppliersTest, CreditLimitIsExceededOnlyAboveIt) {
    const std::int64_t id =
        suppliers()
            .saveSupplier(std::nullopt, "Лимит", "", "", SupplierRequisites({.creditLimitMoney = rub(1000)}))
            .id();
    document("receipt", 10, rub(100), id);
    EXPECT_FALSE(suppliers().supplierAccount(id).exceedsCreditLimit());
    // Two adjustments net +0,01 ₽, taking the 1 000,00 ₽ balance just past the limit; the first
    // shows that a negative adjustment with a note is accepted.
    pay(kop(-1), Kind::adjustment, "bank", "округление", kNow, id);
    pay(kop(2), Kind::adjustment, "bank", "округление", kNow, id);  // 1 000,01
    EXPECT_TRUE(suppliers().supplierAccount(id).exceedsCreditLimit());
    document("receipt", 100, rub(100), supplierId);
    EXPECT_FALSE(suppliers().supplierAccount(supplierId).exceedsCreditLimit());  // no limit
}

// Only open balances appear. The settled supplier (500 received, 500 paid) and the archived one
// drop out, positive debts go largest first, and the supplier in advance comes last with −300.
TEST_F(SuppliersTest, DebtsListOpenBalancesLargestFirstAndAdvancesLast) {
    const std::int64_t ahead = suppliers().saveSupplier(std::nullopt, "Аванс", "", "").id();
    const std::int64_t settled = suppliers().saveSupplier(std::nullopt, "Бывший", "", "").id();
    const std::int64_t small = suppliers().saveSupplier(std::nullopt, "Малый", "", "").id();
    const std::int64_t archived = suppliers().saveSupplier(std::nullopt, "Архив", "", "").id();
    pay(rub(300), Kind::advance, "bank", "", kNow, ahead);
    document("receipt", 5, rub(100), settled);
    pay(rub(500), Kind::payment, "bank", "", kNow, settled);
    document("receipt", 2, rub(100), small);
    document("receipt", 20, rub(100), supplierId);
    document("receipt", 1, rub(100), archived);
    suppliers().archiveSupplier(archived);

    std::vector<std::string> names;
    std::vector<Money> balances;
    for (const SupplierAccount& a : suppliers().supplierDebts()) {
        names.push_back(a.name());
        balances.push_back(a.balanceMoney());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ООО «Зерно»", "Малый", "Аванс"}));
    EXPECT_EQ(balances, (std::vector<Money>{rub(2000), rub(200), rub(-300)}));
}

// What the suppliers page lists in one read must be what each supplier's own account says.
TEST_F(SuppliersTest, TheBookGivesEveryListedSupplierItsOwnAccountAndTheDebtsList) {
    const std::int64_t ahead = suppliers().saveSupplier(std::nullopt, "Аванс", "", "").id();
    const std::int64_t quiet = suppliers().saveSupplier(std::nullopt, "Без документов", "", "").id();
    const std::int64_t limited =
        suppliers()
            .saveSupplier(std::nullopt, "Лимит", "", "", SupplierRequisites({.creditLimitMoney = rub(100)}))
            .id();
    const std::int64_t archived = suppliers().saveSupplier(std::nullopt, "Архив", "", "").id();
    pay(rub(300), Kind::advance, "bank", "", kNow, ahead);
    setDueDate(document("receipt", 20, rub(100), supplierId), kNow - 24 * kHour);
    // A supplier return, a refund, a past-due receipt, a credit limit and a negative adjustment
    // give every figure in the tuple a non-zero value for some supplier.
    document("supplier_return", 2, rub(100), supplierId);
    pay(rub(500), Kind::refund, "bank", "", kNow, supplierId);
    document("receipt", 3, rub(100), limited);
    pay(kop(-5), Kind::adjustment, "bank", "округление", kNow, limited);
    document("receipt", 1, rub(100), archived);
    suppliers().archiveSupplier(archived);

    // Every figure the account exposes, compared as one tuple so a mismatch shows the whole set.
    const auto figures = [](const SupplierAccount& a) {
        return std::make_tuple(a.name(), a.receiptsMoney(), a.returnsMoney(), a.paymentsMoney(), a.advancesMoney(),
                               a.adjustmentsMoney(), a.overdueMoney(), a.creditLimitMoney(), a.oldestDue());
    };
    // The book holds the suppliers, their accounts at the same index and the debts list, all from
    // one read.
    const SuppliersRepository::Book book = suppliers().supplierBook();
    std::vector<std::int64_t> ids;
    for (const Supplier& supplier : suppliers().listSuppliers()) ids.push_back(supplier.id());
    std::vector<std::int64_t> listed;
    for (const Supplier& supplier : book.suppliers) listed.push_back(supplier.id());
    // The book lists suppliers in listSuppliers order, including one with no documents or
    // payments, which must appear exactly once.
    EXPECT_EQ(listed, ids);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), quiet), 1);
    ASSERT_EQ(book.accounts.size(), book.suppliers.size());
    for (std::size_t i = 0; i < book.suppliers.size(); ++i) {
        EXPECT_EQ(figures(book.accounts[i]), figures(suppliers().supplierAccount(book.suppliers[i].id())))
            << book.suppliers[i].name();
    }
    const std::vector<SupplierAccount> debts = suppliers().supplierDebts();
    ASSERT_EQ(book.debts.size(), debts.size());
    for (std::size_t i = 0; i < debts.size(); ++i) EXPECT_EQ(figures(book.debts[i]), figures(debts[i]));
}

// A refused payment must leave payments, cash movements and audit rows untouched. An accepted one
// writes a payment row and an audit row, and a cash movement only for the cash kinds that move
// money.
TEST_F(SuppliersTest, PaymentsAreCheckedAndMoveCashOnlyWhenPaidInCash) {
    const auto footprint = [&] {
        return std::vector<std::int64_t>{count("SELECT COUNT(*) FROM supplier_payments"),
                                         count("SELECT COUNT(*) FROM cash_movements"),
                                         count("SELECT COUNT(*) FROM audit_log WHERE action = 'supplier.payment'")};
    };
    const std::vector<std::int64_t> before = footprint();
    // Payments and refunds must be above zero; adjustments may be negative but not zero, and they
    // need a note that is not blank.
    EXPECT_EQ(refusal([&] { pay(Money::zero, Kind::payment); }), "Введите сумму больше нуля");
    EXPECT_EQ(refusal([&] { pay(kop(-5), Kind::refund); }), "Введите сумму больше нуля");
    EXPECT_EQ(refusal([&] { pay(Money::zero, Kind::adjustment, "bank", "x"); }), "Введите сумму");
    EXPECT_EQ(refusal([&] { pay(rub(-200), Kind::adjustment, "bank", "  "); }), "Корректировка требует обоснования");
    EXPECT_EQ(refusal([&] { pay(rub(1), Kind::payment, "bank", "", kNow, 999); }), "Поставщик не найден");
    // The drawer holds less than 1 ₽ here, so even this cash payment is refused while the same
    // payment by bank is accepted below.
    EXPECT_EQ(refusal([&] { pay(rub(1), Kind::payment, "cash"); }), "В кассе недостаточно наличных для оплаты");
    EXPECT_EQ(footprint(), before);

    // The same payment from the bank is recorded, with its audit row and no cash.
    const std::int64_t bank = pay(rub(1), Kind::payment, "bank", " п/п 12 ", kNow - kHour);
    const SqlRow row = *db().queryOne("SELECT * FROM supplier_payments WHERE id = ?", {bank});
    EXPECT_EQ(row["kind"].text(), "payment");
    EXPECT_EQ(row["method"].text(), "bank");
    EXPECT_EQ(row["note"].text(), "п/п 12");
    EXPECT_EQ(row["employee_id"].integer(), cashierId);
    EXPECT_EQ(row["paid_at"].text(), Period::formatForSql(kNow - kHour));
    EXPECT_TRUE(row["document_id"].isNull());
    const SqlRow audit = *db().queryOne("SELECT * FROM audit_log WHERE action = 'supplier.payment'");
    EXPECT_EQ(audit["entity"].text(), "supplier");
    EXPECT_EQ(audit["entity_id"].integer(), supplierId);
    EXPECT_EQ(audit["new_value"].text(), "Оплата поставщику 1,00" + kNbsp + "₽");
    EXPECT_EQ(audit["reason"].text(), "п/п 12");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements"), before[1]);

    // A cash refund needs nothing in the drawer; a cash payment then takes from it.
    const std::int64_t refund = pay(rub(300), Kind::refund, "cash");
    const std::int64_t cash = pay(rub(200), Kind::advance, "cash");
    // A cash adjustment moves no money: only two movements exist afterwards, yet the −200 ₽ still
    // reaches adjustmentsMoney.
    pay(rub(-200), Kind::adjustment, "cash", "акт сверки");
    const std::vector<SqlRow> moves =
        rows("SELECT type, amount_minor, note, shift_id, ref_type, ref_id FROM cash_movements ORDER BY id");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["type"].text(), "deposit");
    // Amounts are in kopecks: +30 000 for the 300 ₽ refund in, −20 000 for the 200 ₽ advance out.
    EXPECT_EQ(moves[0]["amount_minor"].integer(), 30000);
    EXPECT_EQ(moves[0]["note"].text(), "Возврат денег от поставщика: ООО «Зерно»");
    EXPECT_EQ(moves[0]["ref_id"].integer(), refund);
    EXPECT_EQ(moves[1]["type"].text(), "collection");
    EXPECT_EQ(moves[1]["amount_minor"].integer(), -20000);
    EXPECT_EQ(moves[1]["note"].text(), "Аванс поставщику: ООО «Зерно»");
    EXPECT_EQ(moves[1]["shift_id"].integer(), shiftId);
    EXPECT_EQ(moves[1]["ref_type"].text(), "supplier_payment");
    EXPECT_EQ(moves[1]["ref_id"].integer(), cash);
    EXPECT_EQ(suppliers().supplierAccount(supplierId).adjustmentsMoney(), rub(-200));
}

// Supplier cash counts toward the drawer's expected amount, 1 000 − 100 − 400 + 50 = 550, while
// deposits and collections show only the two explicit moves.
TEST_F(SuppliersTest, PaymentCashIsInTheShiftsNetButNotAmongItsCollectionsAndDeposits) {
    repo().shifts().moveCash(rub(1000), cashierId, "Размен", "deposit");
    repo().shifts().moveCash(rub(100), cashierId, "В банк", "collection");
    pay(rub(400), Kind::payment, "cash");
    pay(rub(50), Kind::refund, "cash");

    const ShiftReport report = repo().shifts().shiftReport(shiftId);
    EXPECT_EQ(report.deposits(), rub(1000));
    EXPECT_EQ(report.collections(), rub(100));
    EXPECT_EQ(report.expectedCash(), rub(1000 - 100 - 400 + 50));

    db().execute("UPDATE cash_movements SET created_at = '2026-03-10 08:00:00'");
    const std::map<std::string, Money> summary = repo().shifts().cashSummary();
    EXPECT_EQ(summary.at("deposited"), rub(1000));
    EXPECT_EQ(summary.at("collected"), rub(100));
    // onHand equals the shift's expected 550, so the summary also nets supplier cash but leaves it
    // out of deposited and collected.
    EXPECT_EQ(summary.at("onHand"), rub(550));
}

// The statement lists each non-cancelled document and payment in time order, with a running
// balance that ends on the account balance; with nothing posted it is empty and closes at zero.
TEST_F(SuppliersTest, StatementClosesOnTheAccountBalanceWithReturnsAndAdjustments) {
    EXPECT_TRUE(suppliers().supplierStatement(supplierId).lines().empty());
    EXPECT_EQ(suppliers().supplierStatement(supplierId).closingMoney(), Money::zero);

    const std::int64_t receipt = document("receipt", 100, rub(100), supplierId);         // 10 000,00
    const std::int64_t giveBack = document("supplier_return", 5, rub(100), supplierId);  // 500,00
    const std::int64_t cancelled = document("receipt", 7, rub(100), supplierId);
    repo().documents().cancelDocument(cancelled, "ошибка");
    // Payments are dated an hour after the later document, so they sort after both whatever the
    // stored creation times are.
    const Instant t = std::max(createdAt(receipt), createdAt(giveBack)) + kHour;
    pay(rub(3000), Kind::payment, "bank", "п/п 1", t);
    pay(rub(1000), Kind::advance, "bank", "аванс", t + kHour);
    pay(rub(200), Kind::refund, "bank", "возврат", t + 2 * kHour);
    // A positive adjustment becomes a debt line and a negative one a paid line; a refund also
    // lands on the debt side because money came back.
    pay(kop(15050), Kind::adjustment, "bank", "доначисление", t + 3 * kHour);
    pay(rub(-400), Kind::adjustment, "bank", "скидка", t + 4 * kHour);

    const SupplierStatement statement = suppliers().supplierStatement(supplierId);
    const SupplierAccount account = suppliers().supplierAccount(supplierId);
    // 10 000 − 500 − (3 000 − 200) − 1 000 + (150,50 − 400)
    EXPECT_EQ(account.balanceMoney(), kop(545050));
    EXPECT_EQ(statement.closingMoney(), account.balanceMoney());
    EXPECT_EQ(statement.supplierName(), "ООО «Зерно»");
    EXPECT_EQ(statement.from(), Period::unbounded().start());

    struct Line {
        std::string title;
        std::string reference;
        Money debt;
        Money paid;
        Money balance;
    };
    // Documents carry their number as the reference and payments carry their note. The balance
    // runs 10 000, 9 500, 6 500, 5 500, 5 700, 5 850,50, 5 450,50.
    const std::vector<Line> expected = {
        {"Поступление товара", "ПН-2026-000001", rub(10000), Money::zero, rub(10000)},
        {"Возврат поставщику", "ВП-2026-000001", Money::zero, rub(500), rub(9500)},
        {"Оплата поставщику", "п/п 1", Money::zero, rub(3000), rub(6500)},
        {"Аванс поставщику", "аванс", Money::zero, rub(1000), rub(5500)},
        {"Возврат денег от поставщика", "возврат", rub(200), Money::zero, rub(5700)},
        {"Корректировка расчётов", "доначисление", kop(15050), Money::zero, kop(585050)},
        {"Корректировка расчётов", "скидка", Money::zero, rub(400), kop(545050)},
    };
    ASSERT_EQ(statement.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SupplierStatementLine& line = statement.lines()[i];
        EXPECT_EQ(line.title(), expected[i].title) << i;
        EXPECT_EQ(line.reference(), expected[i].reference) << i;
        EXPECT_EQ(line.debtMoney(), expected[i].debt) << i;
        EXPECT_EQ(line.paidMoney(), expected[i].paid) << i;
        EXPECT_EQ(line.balanceMoney(), expected[i].balance) << i;
    }
    // The column totals agree too: debts 10 350,50 minus paid 4 900 gives 5 450,50.
    EXPECT_EQ(statement.debtTotalMoney() - statement.paidTotalMoney(), account.balanceMoney());
    EXPECT_EQ(statement.lines()[2].date(), t);
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// Every over-bound input is refused with its own message before any row is written, and the exact
// bounds themselves are accepted.
TEST_F(SuppliersTest, TypedFiguresAndIdsAreBoundedBeforeAnythingIsWritten) {
    // 1001 characters but 2002 bytes; the 1000-letter name saved later is 2000 bytes and passes,
    // so the limit counts characters.
    const std::string longText = letters(1001);
    const Money overLimit = kMaxTypedAmount + kop(1);
    const auto save = [&](const SupplierRequisites& requisites, const std::string& name = "ООО «Зерно»",
                          const std::string& note = "") {
        suppliers().saveSupplier(supplierId, name, note, "", requisites);
    };
    const struct {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"credit limit", [&] { save(SupplierRequisites({.creditLimitMoney = overLimit})); },
         "Сумма не может быть больше 1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00" + kNbsp + "₽"},
        {"payment days", [&] { save(SupplierRequisites({.paymentDays = 1'000'000'000'000'000})); },
         "Срок оплаты не может быть больше 3650 дней"},
        {"name", [&] { save({}, longText); }, "Поле «Поставщик» длиннее 1000 символов"},
        {"note", [&] { save({}, "ООО «Зерно»", longText); }, "Поле «Комментарий» длиннее 1000 символов"},
        {"payment", [&] { pay(overLimit, Kind::advance); },
         "Сумма не может быть больше 1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00" + kNbsp + "₽"},
        {"payment note", [&] { pay(rub(1), Kind::payment, "bank", longText); },
         "Поле «Комментарий» длиннее 1000 символов"},
        {"method", [&] { pay(rub(1), Kind::payment, "barter"); }, "Неизвестный способ оплаты"},
        {"employee", [&] { suppliers().paySupplier(rub(1), 9999, Kind::payment, "bank", "", kNow, supplierId); },
         "Сотрудник не найден"},
        {"supplier of a receipt", [&] { document("receipt", 1, rub(1), 9999); }, "Поставщик не найден"},
    };
    // Each call must throw its message; c.what names the failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.call), c.message) << c.what;
    }
    // Nothing reached the tables and the card kept its zero term and limit, so every check ran
    // before the write.
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_payments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
    const Supplier kept = *suppliers().supplierById(supplierId);
    EXPECT_EQ(kept.requisites().paymentDays(), 0);
    EXPECT_EQ(kept.requisites().creditLimitMoney(), Money::zero);

    // The bounds themselves pass; the longest term still gives a due date ten years on.
    save(SupplierRequisites({.paymentDays = 3650, .creditLimitMoney = kMaxTypedAmount}), letters(1000));
    // An advance of exactly the largest typed amount is accepted.
    pay(kMaxTypedAmount, Kind::advance);
    const std::int64_t receipt = document("receipt", 1, rub(1), supplierId);
    EXPECT_EQ(db().scalar("SELECT due_date FROM documents WHERE id = ?", {receipt}).text(),
              Period::formatForSql(kNow + 3650 * 24 * kHour));
    // A term an earlier release stored beyond the bound gives the same date, not an overflow.
    db().execute("UPDATE suppliers SET payment_days = 1000000000000000 WHERE id = ?", {supplierId});
    // A stored term far beyond 3650 days yields the same due date as 3650, so the term is capped
    // before it is added to the time.
    const std::int64_t later = document("receipt", 1, rub(1), supplierId);
    EXPECT_EQ(db().scalar("SELECT due_date FROM documents WHERE id = ?", {later}).text(),
              Period::formatForSql(kNow + 3650 * 24 * kHour));
}

// Two advances at the int64 maximum in kopecks sum past what Money holds. Both the single account
// and the debts list refuse instead of returning a wrapped figure.
TEST_F(SuppliersTest, SumsBeyondWhatMoneyHoldsAreRefusedNotWrapped) {
    // Two advances of the largest kopeck figure, as an earlier release accepted them.
    for (int i = 0; i < 2; ++i) {
        // Inserted straight into the table, so paySupplier's bound on typed amounts does not
        // apply.
        db().execute(
            "INSERT INTO supplier_payments (supplier_id, kind, amount_minor, method, note, employee_id, paid_at) "
            "VALUES (?, 'advance', 9223372036854775807, 'bank', '', ?, ?)",
            {supplierId, cashierId, Period::formatForSql(kNow)});
    }
    EXPECT_EQ(refusal([&] { suppliers().supplierAccount(supplierId); }), "Сумма слишком велика");
    EXPECT_EQ(refusal([&] { suppliers().supplierDebts(); }), "Сумма слишком велика");
}

}  // namespace
}  // namespace kavro
