/*
 * Tests CustomersRepository on the shop that TillFixture builds. It covers customer cards and
 * their checks, balances weighed against a credit limit, the debtors list and total, and payments
 * with the cash movements and audit rows they write. It also covers the running statement, search,
 * the module switch and bounds on typed input. Helpers add a card with defaults, insert a credit
 * sale straight into the sales table, and record a payment through payFromCustomer as the
 * fixture's cashier. Refusals are read as message text from refusal(), and where a refusal must
 * leave no trace, the affected tables are counted afterwards.
 */
#include "data/repositories/customers/customers_repository.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/money/typed_amount.h"
#include "core/time/period.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/till_fixture.h"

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
using Kind = CustomerPaymentKind;

// No-break space, U+00A0, which the expected money texts below carry between digit groups and
// before the ruble sign.
const std::string kNbsp = "\u00A0";

class CustomersTest : public test::TillFixture {
protected:
    CustomersRepository& customers() { return repo().customers(); }

    std::int64_t addCustomer(const std::string& name, Money limit = Money::zero, const std::string& phone = "") {
        // Saves a new card (no id yet) with zero discount and empty INN, address and note; with
        // the default zero limit, the card allows no credit.
        return customers().saveCustomer(std::nullopt, name, phone, "", "", 0, limit, "").id();
    }
    // A sale on credit as an older database may hold one: the till itself never sells on credit.
    std::int64_t creditSale(std::int64_t customerId, Money credit) {
        // credit_minor equals total_minor, so the whole sale total is owed by the customer.
        db().execute("INSERT INTO sales (total_minor, customer_id, credit_minor, employee_id) VALUES (?, ?, ?, ?)",
                     {credit.minor(), customerId, credit.minor(), cashierId});
        return db().lastInsertRowid();
    }
    std::int64_t pay(std::int64_t customerId, Money amount, Kind kind, const std::string& method = "card",
                     const std::string& note = "") {
        // Card is the default method, so unless a test passes "cash", a payment writes no cash
        // movement and does not look at the drawer.
        return customers().payFromCustomer(amount, customerId, cashierId, kind, method, note);
    }
};

TEST_F(CustomersTest, CardChecksNameDiscountLimitAndInn) {
    // Each text is padded with spaces and should read back trimmed; the INN has 12 digits, one of
    // the two accepted lengths.
    const Customer saved = customers().saveCustomer(std::nullopt, "  Иван Петров ", " +7 901 ", " 123456789012 ",
                                                    " ул. Ленина ", 7.5, rub(1000), " постоянный ");
    EXPECT_EQ(saved.name(), "Иван Петров");
    EXPECT_EQ(saved.phone(), "+7 901");
    EXPECT_EQ(saved.inn(), "123456789012");
    EXPECT_EQ(saved.address(), "ул. Ленина");
    EXPECT_DOUBLE_EQ(saved.discountPercent(), 7.5);
    EXPECT_EQ(saved.creditLimitMoney(), rub(1000));
    EXPECT_EQ(saved.note(), "постоянный");
    EXPECT_TRUE(saved.allowsCredit());
    // Saving again by id replaces every field, so the zero limit passed here clears the 1000,00
    // set above.
    EXPECT_EQ(customers().saveCustomer(saved.id(), "Иван", "", "", "", 0, Money::zero, "").name(), "Иван");
    EXPECT_EQ(customers().customerById(saved.id())->creditLimitMoney(), Money::zero);

    struct Case {
        std::string name;
        double discount;
        Money limit;
        std::string inn;
        std::string outcome;
    };
    const std::string discountRule = "Скидка должна быть от 0 до 100 %";
    // "(accepted)" is what refusal gives for a call that throws nothing. Discounts pass at exactly
    // 0 and 100 and fail a hundredth outside. A name of spaces counts as no name, and an INN must
    // be 10 or 12 digits.
    const std::vector<Case> cases = {
        {"А", 0, Money::zero, "", "(accepted)"},
        {"А", 100, Money::zero, "1234567890", "(accepted)"},
        {"А", -0.01, Money::zero, "", discountRule},
        {"А", 100.01, Money::zero, "", discountRule},
        {" ", 5, Money::zero, "", "Введите имя"},
        {"А", 5, kop(-1), "", "Лимит долга не может быть отрицательным"},
        {"А", 5, Money::zero, "12345678901", "ИНН содержит 10 или 12 цифр"},
        {"А", 5, Money::zero, "abcdefghij", "ИНН содержит 10 или 12 цифр"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            refusal([&] { customers().saveCustomer(std::nullopt, c.name, "", c.inn, "", c.discount, c.limit, ""); }),
            c.outcome)
            << c.discount << " " << c.inn;
    }
}

TEST_F(CustomersTest, AccountWeighsCreditAgainstTheLimit) {
    // Without a limit, the debt is still recorded, but allowsCredit is false, available credit is
    // zero and the account is not over its limit.
    const std::int64_t noLimit = addCustomer("Без лимита");
    creditSale(noLimit, rub(5000));
    CustomerAccount account = customers().customerAccount(noLimit);
    EXPECT_FALSE(customers().customerById(noLimit)->allowsCredit());
    EXPECT_EQ(account.availableCreditMoney(), Money::zero);
    EXPECT_FALSE(account.isOverLimit());

    const std::int64_t limited = addCustomer("С лимитом", rub(1000));
    creditSale(limited, rub(300));
    account = customers().customerAccount(limited);
    EXPECT_EQ(account.balanceMoney(), rub(300));
    // A limit of 1000,00 less a balance of 300,00 leaves 700,00 of credit.
    EXPECT_EQ(account.availableCreditMoney(), rub(700));
    creditSale(limited, rub(900));
    pay(limited, rub(100), Kind::refund);
    // A refund adds to what is owed and a repayment takes from it: 300 + 900 + 100 − 100 = 1200.
    // That is past the 1000,00 limit, so available credit stops at zero rather than going
    // negative.
    pay(limited, rub(100), Kind::repayment);
    account = customers().customerAccount(limited);
    EXPECT_EQ(account.creditSalesMoney(), rub(1200));
    EXPECT_EQ(account.refundsMoney(), rub(100));
    EXPECT_EQ(account.repaymentsMoney(), rub(100));
    EXPECT_EQ(account.balanceMoney(), rub(1200));
    EXPECT_EQ(account.availableCreditMoney(), Money::zero);
    EXPECT_TRUE(account.isOverLimit());
    // An unknown id throws instead of giving an empty account.
    EXPECT_EQ(refusal([&] { customers().customerAccount(999); }), "Покупатель не найден");
}

TEST_F(CustomersTest, DebtorsListAdvancesButTheTotalCountsOnlyDebts) {
    const std::int64_t ahead = addCustomer("Аванс");
    const std::int64_t big = addCustomer("Борис");
    const std::int64_t small = addCustomer("Вера");
    addCustomer("Галина");  // nothing owed either way
    // A payment made ahead of any sale turns the balance negative.
    pay(ahead, rub(500), Kind::advance);
    creditSale(big, rub(800));
    creditSale(small, kop(12345));

    const CustomerAccount advance = customers().customerAccount(ahead);
    EXPECT_EQ(advance.balanceMoney(), rub(-500));
    EXPECT_TRUE(advance.hasAdvance());
    std::vector<std::string> names;
    for (const CustomerAccount& a : customers().customerDebts()) names.push_back(a.name());
    // The list holds both debtors and the customer with an advance, but not Галина, whose balance
    // is zero.
    EXPECT_EQ(names, (std::vector<std::string>{"Борис", "Вера", "Аванс"}));
    // The total sums only positive balances, 800,00 + 123,45; the 500,00 advance is not subtracted
    // from it.
    EXPECT_EQ(customers().customerDebtTotal(), kop(80000 + 12345));
}

TEST_F(CustomersTest, PaymentsWriteTheirCashOnlyInCashAndRefundsNeedTheDrawer) {
    const std::int64_t id = addCustomer("Иван");
    // Refused before anything is written: a zero amount, an unknown customer, and a cash refund
    // while the drawer holds nothing.
    EXPECT_EQ(refusal([&] { pay(id, Money::zero, Kind::repayment); }), "Введите сумму");
    EXPECT_EQ(refusal([&] { pay(999, rub(1), Kind::repayment); }), "Покупатель не найден");
    EXPECT_EQ(refusal([&] { pay(id, rub(1), Kind::refund, "cash"); }), "В кассе недостаточно наличных");
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer_payments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements"), 0);

    // By card: the payment and its audit row, no cash.
    const std::int64_t card = pay(id, rub(250), Kind::repayment, "card", " чек 5 ");
    // The note comes back trimmed, and the row carries the fixture's open shift and the fixture
    // clock's time.
    const SqlRow row = *db().queryOne("SELECT * FROM customer_payments WHERE id = ?", {card});
    EXPECT_EQ(row["kind"].text(), "repayment");
    EXPECT_EQ(row["note"].text(), "чек 5");
    EXPECT_EQ(row["shift_id"].integer(), shiftId);
    EXPECT_EQ(row["paid_at"].text(), Period::formatForSql(kNow));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements"), 0);
    EXPECT_EQ(db().scalar("SELECT new_value FROM audit_log WHERE action = 'customer.payment'").text(),
              "Погашение долга 250,00" + kNbsp + "₽");

    // In cash: a repayment needs nothing in the drawer and puts it there; a refund takes it out.
    const std::int64_t cash = pay(id, rub(400), Kind::repayment, "cash");
    const std::int64_t refund = pay(id, rub(150), Kind::refund, "cash");
    const std::vector<SqlRow> moves =
        rows("SELECT type, amount_minor, note, shift_id, ref_type, ref_id FROM cash_movements ORDER BY id");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["type"].text(), "deposit");
    EXPECT_EQ(moves[0]["amount_minor"].integer(), 40000);
    EXPECT_EQ(moves[0]["note"].text(), "Погашение долга: Иван");
    EXPECT_EQ(moves[0]["ref_type"].text(), "customer_payment");
    EXPECT_EQ(moves[0]["ref_id"].integer(), cash);
    EXPECT_EQ(moves[1]["type"].text(), "collection");
    EXPECT_EQ(moves[1]["amount_minor"].integer(), -15000);
    EXPECT_EQ(moves[1]["note"].text(), "Возврат денег покупателю: Иван");
    EXPECT_EQ(moves[1]["shift_id"].integer(), shiftId);
    EXPECT_EQ(moves[1]["ref_id"].integer(), refund);

    // They count in the shift's expected cash, not among the cash moved by hand.
    const ShiftReport report = repo().shifts().shiftReport(shiftId);
    EXPECT_EQ(report.deposits(), Money::zero);
    EXPECT_EQ(report.collections(), Money::zero);
    // 400,00 in less 150,00 out gives 250,00.
    EXPECT_EQ(report.expectedCash(), rub(250));
}

TEST_F(CustomersTest, StatementRunsFromZeroThroughCreditSalesAndPayments) {
    const std::int64_t id = addCustomer("Иван");
    // An unknown customer gives an empty statement rather than a refusal.
    EXPECT_TRUE(customers().customerStatement(999).empty());
    const std::int64_t sale = creditSale(id, rub(1000));
    db().execute("UPDATE sales SET created_at = '2026-03-01 10:00:00' WHERE id = ?", {sale});
    // A credit sale of zero owes nothing and adds no statement line.
    creditSale(id, Money::zero);  // paid in full: no line
    pay(id, rub(300), Kind::repayment, "card", "первый взнос");
    pay(id, rub(50), Kind::refund, "card", "");

    // The balance runs from zero. 1000,00 charged less 300,00 paid leaves 700,00, and the 50,00
    // refund is charged back for 750,00. A sale's reference is its receipt number; a payment's is
    // its note.
    const std::vector<CustomerStatementLine> lines = customers().customerStatement(id);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].title(), "Покупка в долг");
    EXPECT_EQ(lines[0].reference(), "Чек №" + std::to_string(sale));
    EXPECT_EQ(lines[0].chargedMoney(), rub(1000));
    EXPECT_EQ(lines[1].title(), "Погашение долга");
    EXPECT_EQ(lines[1].reference(), "первый взнос");
    EXPECT_EQ(lines[1].paidMoney(), rub(300));
    EXPECT_EQ(lines[1].balanceMoney(), rub(700));
    EXPECT_EQ(lines[2].title(), "Возврат денег покупателю");
    EXPECT_EQ(lines[2].chargedMoney(), rub(50));
    EXPECT_EQ(lines[2].balanceMoney(), rub(750));
    EXPECT_EQ(lines[2].balanceMoney(), customers().customerAccount(id).balanceMoney());
}

TEST_F(CustomersTest, SearchMatchesNameOrPhoneWhateverTheCase) {
    addCustomer("Ёлкина Анна", Money::zero, "+7 900 111");
    addCustomer("Петров", Money::zero, "+7 900 222");
    addCustomer("ООО Smith", Money::zero, "");
    const auto names = [&](const std::string& search) {
        std::vector<std::string> out;
        for (const Customer& c : customers().listCustomers(search)) out.push_back(c.name());
        return out;
    };
    // A search of only spaces counts as no search and lists every card by name.
    EXPECT_EQ(names("   "), (std::vector<std::string>{"Ёлкина Анна", "ООО Smith", "Петров"}));
    // Case is ignored in Cyrillic ("пЕТР") and Latin ("smith"), and the phone is matched as text,
    // so "900 1" finds only "+7 900 111".
    EXPECT_EQ(names("пЕТР"), (std::vector<std::string>{"Петров"}));
    EXPECT_EQ(names("smith"), (std::vector<std::string>{"ООО Smith"}));
    EXPECT_EQ(names("900 1"), (std::vector<std::string>{"Ёлкина Анна"}));
}

TEST_F(CustomersTest, ModuleSwitchIsTheStoredFlag) {
    EXPECT_FALSE(customers().customersEnabled());  // "0" from the upgrade
    db().execute("DELETE FROM settings WHERE key = 'customers_enabled'");
    // A missing setting reads as off as well.
    EXPECT_FALSE(customers().customersEnabled());
    customers().setCustomersEnabled(true);
    EXPECT_TRUE(customers().customersEnabled());
    // Switching on stores the flag as the text "1".
    EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'customers_enabled'").text(), "1");
    customers().setCustomersEnabled(false);
    EXPECT_FALSE(customers().customersEnabled());
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

TEST_F(CustomersTest, TypedFiguresTextsAndIdsAreBoundedBeforeAnythingIsWritten) {
    const std::int64_t ivan = addCustomer("Иван");
    // One character past the 1000-character bound on names, notes and addresses.
    const std::string longText = letters(1001);
    // The refusal for an amount above kMaxTypedAmount, spaced with no-break spaces like other
    // money texts.
    const std::string tooDear =
        "Сумма не может быть больше 1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00" + kNbsp + "₽";
    const auto save = [&](const std::string& name, Money limit, const std::string& note = "",
                          const std::string& address = "") {
        // Saves over the existing card, so a refused save must leave its name "Иван", which is
        // checked after the loop.
        customers().saveCustomer(ivan, name, "", "", address, 0, limit, note);
    };
    const struct {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"credit limit", [&] { save("Иван", kMaxTypedAmount + kop(1)); }, tooDear},
        {"name", [&] { save(longText, Money::zero); }, "Поле «Имя» длиннее 1000 символов"},
        {"note", [&] { save("Иван", Money::zero, longText); }, "Поле «Комментарий» длиннее 1000 символов"},
        {"address", [&] { save("Иван", Money::zero, "", longText); }, "Поле «Адрес» длиннее 1000 символов"},
        {"payment", [&] { pay(ivan, kMaxTypedAmount + kop(1), Kind::advance); }, tooDear},
        {"payment note", [&] { pay(ivan, rub(1), Kind::advance, "card", longText); },
         "Поле «Комментарий» длиннее 1000 символов"},
        {"method", [&] { pay(ivan, rub(1), Kind::advance, "barter"); }, "Неизвестный способ оплаты"},
        {"employee", [&] { customers().payFromCustomer(rub(1), ivan, 9999, Kind::advance, "card", ""); },
         "Сотрудник не найден"},
    };
    for (const auto& c : cases) {
        // The cases are a credit limit and a payment one kopeck over kMaxTypedAmount, texts over
        // the bound, an unknown payment method and an unknown employee id.
        EXPECT_EQ(refusal(c.call), c.message) << c.what;
    }
    // No refused case wrote a payment or changed the card.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer_payments"), 0);
    EXPECT_EQ(customers().customerById(ivan)->name(), "Иван");

    // An earlier release took any amount: sums past what Money holds are refused, not wrapped.
    for (int i = 0; i < 2; ++i) {
        // Each row holds the largest int64. One alone fits, but 2 × 9223372036854775807 does not,
        // so summing the two overflows 64 bits.
        db().execute(
            "INSERT INTO customer_payments (customer_id, kind, amount_minor, method, note, employee_id, paid_at) "
            "VALUES (?, 'advance', 9223372036854775807, 'bank', '', ?, ?)",
            {ivan, cashierId, Period::formatForSql(kNow)});
    }
    EXPECT_EQ(refusal([&] { customers().customerAccount(ivan); }), "Сумма слишком велика");
    EXPECT_EQ(refusal([&] { customers().customerDebts(); }), "Сумма слишком велика");
}

}  // namespace
}  // namespace kavro
