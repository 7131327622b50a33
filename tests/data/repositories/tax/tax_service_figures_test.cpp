/*
 * Checks the tax figures that TaxFixture's helpers build from rows they write directly: the daily
 * income register, the estimates for the two simplified regimes, and patent income against its
 * limit. Days and periods are taken in Moscow local time, so rows stamped near midnight land on
 * the local day even when UTC says otherwise. For the expense regime, goods count as paid only
 * when the supplier's receipt is covered whole by that supplier's payments, taken in receipt date
 * order. Money is compared in kopecks through rub() and kop().
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/tax/tax_fixture.h"

namespace kavro::test {
namespace {

using TaxFiguresTest = TaxFixture;

// Days with no rows, such as 7 March here, get no register row. The end day counts whole, so the
// 09:00 refund on 8 March falls inside.
TEST_F(TaxFiguresTest, RegisterSplitsCashFromCardAndPutsRefundsOnTheirOwnDay) {
    const Instant day = local(2026, 3, 5);
    // Grouped by local day, so this lands on 5 March with the rest.
    insertSale(local(2026, 3, 5, 0, 10), "cash", rub(1'000));  // 21:10 UTC the day before
    insertSale(local(2026, 3, 5, 12), "card", rub(500));
    // A "mixed" sale is reported under card: 500,00 + 300,00 gives the 800,00 ₽ checked below.
    const std::int64_t mixed = insertSale(local(2026, 3, 5, 23, 59, 59), "mixed", rub(300));
    // A refund lowers its own day's total, 1 000 + 800 − 200 = 1 600 on the 5th.
    insertReturn(mixed, local(2026, 3, 5, 23, 59, 59), rub(200));
    const std::int64_t later = insertSale(local(2026, 3, 6, 10), "cash", rub(400));
    // This refund's sale was on the 6th, but it shows on the 8th as a negative total of −150.
    insertReturn(later, local(2026, 3, 8, 9), rub(150));
    insertSale(local(2026, 3, 9, 10), "cash", rub(99));  // outside the period

    const std::vector<IncomeRegisterRow> register_ = tax().incomeRegister(day, local(2026, 3, 8));
    ASSERT_EQ(register_.size(), 3u);
    EXPECT_EQ(register_[0].day(), day);
    EXPECT_EQ(register_[0].cashMoney(), rub(1'000));
    EXPECT_EQ(register_[0].cardMoney(), rub(800));
    EXPECT_EQ(register_[0].refundsMoney(), rub(200));
    EXPECT_EQ(register_[0].totalMoney(), rub(1'600));
    EXPECT_EQ(register_[1].day(), local(2026, 3, 6));
    EXPECT_EQ(register_[1].totalMoney(), rub(400));
    EXPECT_EQ(register_[2].day(), local(2026, 3, 8));
    EXPECT_EQ(register_[2].cashMoney(), Money::zero);
    EXPECT_EQ(register_[2].refundsMoney(), rub(150));
    EXPECT_EQ(register_[2].totalMoney(), rub(-150));

    // Sum of the three day totals: 1 600 + 400 − 150 = 1 850.
    EXPECT_EQ(tax().incomeTotal(day, local(2026, 3, 8)), rub(1'850));
    EXPECT_TRUE(tax().incomeRegister(local(2026, 3, 20), local(2026, 3, 21)).empty());
}

// Tax is 6 % of 1 000 000,00 = 60 000,00 ₽. Paid contributions reduce it: in full at first, and to
// at most 30 000,00 ₽, half the tax, once the profile says the owner has employees.
TEST_F(TaxFiguresTest, IncomeEstimateReadsRateProfileAndContributionsOfThePeriod) {
    insertSale(local(2026, 2, 10, 12), "card", rub(1'000'000));
    insertSale(local(2026, 4, 1, 12), "cash", rub(777));  // next quarter
    // Recorded inside the quarter, so it counts toward the reduction.
    tax().recordContribution(rub(45'000), "", local(2026, 3, 1));

    UsnIncomeEstimate e = tax().usnIncomeEstimate(local(2026, 1, 1, 12), local(2026, 3, 31));
    EXPECT_EQ(e.incomeMoney(), rub(1'000'000));
    EXPECT_DOUBLE_EQ(e.rate(), 6.0);
    EXPECT_EQ(e.taxMoney(), rub(60'000));
    EXPECT_EQ(e.reductionMoney(), rub(45'000));
    EXPECT_EQ(e.payableMoney(), rub(15'000));
    EXPECT_FALSE(e.capped());

    // The true here is the has-employees flag, which sets the cap: 60 000 − 30 000 leaves 30
    // 000,00 ₽ payable.
    tax().saveProfile(BusinessForm::ip, true, TaxRegime::usnIncome);
    e = tax().usnIncomeEstimate(local(2026, 1, 1, 12), local(2026, 3, 31));
    EXPECT_EQ(e.reductionMoney(), rub(30'000));
    EXPECT_EQ(e.payableMoney(), rub(30'000));
    EXPECT_TRUE(e.capped());

    // More returns than sales: no income, no tax.
    const std::int64_t sale = insertSale(local(2026, 5, 10, 12), "cash", rub(100));
    // Two 100,00 ₽ returns against one 100,00 ₽ sale would make income −100. Both estimates floor
    // it at zero.
    insertReturn(sale, local(2026, 5, 11, 12), rub(100));
    insertReturn(sale, local(2026, 5, 12, 12), rub(100));
    e = tax().usnIncomeEstimate(local(2026, 5, 1), local(2026, 5, 31));
    EXPECT_EQ(e.incomeMoney(), Money::zero);
    EXPECT_EQ(e.taxMoney(), Money::zero);
    EXPECT_EQ(tax().usnExpenseEstimate(local(2026, 5, 1), local(2026, 5, 31)).incomeMoney(), Money::zero);
}

// Nothing for usn_income_rate is in force in late 2025. The expense estimate also needs
// usn_min_tax_rate.
TEST_F(TaxFiguresTest, EstimatesWithoutARateInForceAreRefused) {
    const std::string refused =
        "Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите налоговые настройки.";
    EXPECT_EQ(refusal([&] { tax().usnIncomeEstimate(local(2025, 10, 1), local(2025, 12, 31)); }), refused);
    db().execute("DELETE FROM tax_configs WHERE code = 'usn_min_tax_rate'");
    EXPECT_EQ(refusal([&] { tax().usnExpenseEstimate(local(2026, 1, 1), local(2026, 3, 31)); }),
              "Для «usn_min_tax_rate» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
}

// A supplier's receipt of 1 000,00 ₽ whose goods (10 at 100,00 ₽) are all sold for 20 000,00 ₽ in
// March, with 17 000,00 ₽ of other expenses: base 2 000,00 ₽ when the receipt is paid (ordinary tax
// 300,00 ₽ over the minimum 200,00 ₽), 3 000,00 ₽ (tax 450,00 ₽) when it is not.
class SupplierPoolTest : public TaxFixture {
public:
    // Stocks one 1 000,00 ₽ receipt from the supplier as a batch at 100,00 ₽. All 10 units are
    // sold in March, so the goods cost is fully in the period, and only payment status moves the
    // tax.
    void SetUp() override {
        TaxFixture::SetUp();
        supplier = insertSupplier("ООО «Зерно»");
        const std::int64_t receipt = insertReceipt(supplier, rub(1'000), local(2026, 2, 1, 10));
        const std::int64_t batch = insertBatch(receipt, rub(100));
        const std::int64_t sale = insertSale(local(2026, 3, 5, 12), "cash", rub(20'000));
        insertConsumption(batch, "sale", sale, 10, rub(100), local(2026, 3, 5, 12));
        insertExpense(rub(17'000), local(2026, 3, 6, 12), "А-1");
    }
    // The ordinary 15 % tax for March, or the minimum if that is higher.
    Money marchTax() { return tax().usnExpenseEstimate(local(2026, 3, 1), local(2026, 3, 31)).taxMoney(); }

    std::int64_t supplier = 0;
};

// The 600,00 ₽ payment alone leaves the receipt short, so the tax stays at 450. The +400
// adjustment does not fill the gap. The advance brings the pool to 1 000 and drops the tax to 300,
// and the −500 adjustment does not take that back.
TEST_F(SupplierPoolTest, PaymentsAndAdvancesPayTheReceiptAdjustmentsDoNot) {
    EXPECT_EQ(marchTax(), rub(450));
    insertPayment(supplier, "payment", rub(600));
    EXPECT_EQ(marchTax(), rub(450));
    // The shop owes 400,00 ₽ more; that pays nothing.
    insertPayment(supplier, "adjustment", rub(400));
    EXPECT_EQ(marchTax(), rub(450));
    insertPayment(supplier, "advance", rub(400));
    EXPECT_EQ(marchTax(), rub(300));
    insertPayment(supplier, "adjustment", rub(-500));
    EXPECT_EQ(marchTax(), rub(300));
}

// Pool 1 000 pays the receipt. A 100 refund leaves 900, so the receipt is unpaid again, and
// another 100 payment restores it.
TEST_F(SupplierPoolTest, ARefundFromTheSupplierUnpaysTheReceipt) {
    insertPayment(supplier, "payment", rub(1'000));
    EXPECT_EQ(marchTax(), rub(300));
    insertPayment(supplier, "refund", rub(100));
    EXPECT_EQ(marchTax(), rub(450));
    insertPayment(supplier, "payment", rub(100));
    EXPECT_EQ(marchTax(), rub(300));
}

// Goods total is every consumed line's cost for the period's sales. Goods paid is only the lines
// whose receipt is covered, and pending is the rest: 93,00 − 65,00 = 28,00 ₽.
TEST_F(TaxFiguresTest, GoodsArePaidOnlyWhenTheirReceiptIsCoveredWhole) {
    const std::int64_t grain = insertSupplier("ООО «Зерно»");
    const std::int64_t other = insertSupplier("ИП Чаев");
    // In date order 100, 80, 50 against a pool of 150: the first and the third are paid.
    const std::int64_t first = insertReceipt(grain, rub(100), local(2026, 1, 10));
    const std::int64_t second = insertReceipt(grain, rub(80), local(2026, 1, 20));
    const std::int64_t third = insertReceipt(grain, rub(50), local(2026, 1, 30));
    // Cancelled and dated earliest. If it used the pool, 1 + 100 would leave 49, and the 50,00 ₽
    // third receipt would go unpaid.
    const std::int64_t cancelled = insertReceipt(grain, rub(1), local(2026, 1, 5), "cancelled");
    // Another supplier's receipt of 10,00 ₽, against its own 5,00 ₽ payment below: not covered.
    const std::int64_t unpaidSupplier = insertReceipt(other, rub(10), local(2026, 1, 5));
    insertPayment(grain, "payment", rub(150));
    // Another supplier's money never pays this one's receipts.
    insertPayment(other, "payment", rub(5));
    db().execute("INSERT INTO supplier_payments (supplier_id, kind, amount_minor) VALUES (?, 'payment', 100000)",
                 {insertSupplier("Без поставок")});

    const std::int64_t sale = insertSale(local(2026, 3, 5, 12), "cash", rub(10'000));
    // A batch with no receipt: its goods count in the total but never as paid.
    const std::int64_t opening = insertBatch(std::nullopt, rub(7));
    const struct {
        std::int64_t batch;
        double qty;
        Money cost;
    } lines[] = {
        {insertBatch(first, rub(10)), 1.5, kop(3'333)},  // 49,995 → 50,00 ₽ half-up
        {insertBatch(second, rub(8)), 2, rub(8)},
        {insertBatch(third, rub(5)), 3, rub(5)},
        {insertBatch(cancelled, rub(1)), 1, rub(1)},
        {insertBatch(unpaidSupplier, rub(1)), 4, rub(1)},
        {opening, 1, rub(7)},
    };
    // Each line costs qty × unit cost, rounded to kopecks.
    for (const auto& l : lines) insertConsumption(l.batch, "sale", sale, l.qty, l.cost, local(2026, 3, 5, 12));
    // Neither a write-off nor consumption outside the period is cost of goods here.
    insertConsumption(opening, "document", 1, 5, rub(7), local(2026, 3, 5, 12));
    // An April sale and its consumption lie outside March, so they count neither as income nor as
    // goods.
    const std::int64_t april = insertSale(local(2026, 4, 2, 12), "cash", rub(10));
    insertConsumption(opening, "sale", april, 5, rub(7), local(2026, 4, 2, 12));

    const UsnExpenseEstimate e = tax().usnExpenseEstimate(local(2026, 3, 1), local(2026, 3, 31));
    // 50,00 + 16,00 + 15,00 + 1,00 + 4,00 + 7,00
    EXPECT_EQ(e.goodsTotalMoney(), kop(9'300));
    // The first and the third receipt are paid.
    EXPECT_EQ(e.goodsPaidMoney(), kop(6'500));
    // 16,00 + 1,00 + 4,00 + 7,00: the skipped 80,00 ₽ receipt, the cancelled one, the other
    // supplier's and the opening batch.
    EXPECT_EQ(e.pendingGoodsMoney(), kop(2'800));
    EXPECT_EQ(e.incomeMoney(), rub(10'000));
}

// The 500,00 ₽ return clears the income, but the 2 × 100,00 ₽ consumption stays in goods cost.
TEST_F(TaxFiguresTest, AReturnedSaleKeepsItsCostOfGoods) {
    const std::int64_t sale = insertSale(local(2026, 3, 5, 12), "cash", rub(500));
    insertConsumption(insertBatch(std::nullopt, rub(100)), "sale", sale, 2, rub(100), local(2026, 3, 5, 12));
    insertReturn(sale, local(2026, 3, 6, 12), rub(500));
    const UsnExpenseEstimate e = tax().usnExpenseEstimate(local(2026, 3, 1), local(2026, 3, 31));
    EXPECT_EQ(e.incomeMoney(), Money::zero);
    EXPECT_EQ(e.goodsTotalMoney(), rub(200));
    EXPECT_EQ(e.goodsPaidMoney(), Money::zero);
}

TEST_F(TaxFiguresTest, ConsumptionCountsByItsOwnTimeEvenWhenItsSaleFellJustBefore) {
    // The sale row at 23:59:59 of 28 February, its consumption a second later, on 1 March.
    const std::int64_t sale = insertSale(local(2026, 2, 28, 23, 59, 59), "cash", rub(300));
    insertConsumption(insertBatch(std::nullopt, rub(100)), "sale", sale, 1, rub(100), local(2026, 3, 1));
    // Counted in March by the consumption's own stamp, and absent from February though its sale is
    // there.
    EXPECT_EQ(tax().usnExpenseEstimate(local(2026, 3, 1), local(2026, 3, 31)).goodsTotalMoney(), rub(100));
    EXPECT_EQ(tax().usnExpenseEstimate(local(2026, 2, 1), local(2026, 2, 28)).goodsTotalMoney(), Money::zero);
}

// Expenses count by local day at both ends: 00:30 on 1 March (still February in UTC) and 23:59:59
// on 31 March are in, 1 April is out. 1 000 + 2 000 + 3 000 + 0,01 = 6 000,01 ₽.
TEST_F(TaxFiguresTest, OtherExpensesOfThePeriodAndTheUndocumentedOnes) {
    insertExpense(rub(1'000), local(2026, 3, 1, 0, 30), "", "");
    insertExpense(rub(2'000), local(2026, 3, 10), "Счёт 5", "");
    insertExpense(rub(3'000), local(2026, 3, 20), "", "scan.pdf");
    insertExpense(kop(1), local(2026, 3, 31, 23, 59, 59), "", "");
    insertExpense(rub(50'000), local(2026, 4, 1), "", "");
    const UsnExpenseEstimate e = tax().usnExpenseEstimate(local(2026, 3, 1), local(2026, 3, 31));
    EXPECT_EQ(e.otherExpensesMoney(), kop(600'001));
    // The two rows with neither a document number nor a file. A number alone or a file alone
    // counts as documented.
    EXPECT_EQ(e.undocumentedCount(), 2);
    EXPECT_DOUBLE_EQ(e.rate(), 15.0);
    EXPECT_DOUBLE_EQ(e.minRate(), 1.0);
    EXPECT_TRUE(e.hasLoss());
    EXPECT_EQ(e.taxMoney(), Money::zero);  // no income, so no minimum tax either
}

// A patent's income is every sale within its validity period. Its share of the limit uses the
// psn_income_limit in force now. Archived patents are not listed.
TEST_F(TaxFiguresTest, PatentsAtAndOverTheIncomeLimit) {
    EXPECT_TRUE(tax().patentStatuses().empty());
    tax().savePatent(rub(40'000), "Розница", "7701", local(2026, 1, 1), local(2026, 6, 30));
    tax().savePatent(rub(20'000), "Ремонт", "", local(2026, 2, 1), local(2026, 2, 28));
    // Archived, so it is left out of the statuses.
    db().execute(
        "INSERT INTO patents (name, valid_from, valid_to, archived) VALUES ('Старый', '2025-01-01', "
        "'2025-12-31', 1)");
    insertSale(local(2026, 1, 15, 12), "cash", rub(40'000'000));
    insertSale(local(2026, 2, 15, 12), "card", rub(20'000'000));

    std::vector<PatentStatus> patents = tax().patentStatuses();
    ASSERT_EQ(patents.size(), 2u);
    EXPECT_EQ(patents[0].name(), "Розница");
    EXPECT_EQ(patents[0].number(), "7701");
    EXPECT_EQ(patents[0].validFrom(), local(2026, 1, 1));
    EXPECT_EQ(patents[0].validTo(), local(2026, 6, 30));
    // 40 000 000 + 20 000 000 from both sales in the January–June period. That is exactly the
    // limit, so 100 %.
    EXPECT_EQ(patents[0].incomeMoney(), rub(60'000'000));
    EXPECT_EQ(patents[0].limitMoney(), rub(60'000'000));
    EXPECT_DOUBLE_EQ(patents[0].limitUsedPercent(), 100.0);
    EXPECT_EQ(patents[1].name(), "Ремонт");
    EXPECT_EQ(patents[1].incomeMoney(), rub(20'000'000));

    // One kopeck over the limit pushes the share above 100 %.
    insertSale(local(2026, 3, 1, 12), "cash", kop(1));
    patents = tax().patentStatuses();
    EXPECT_GT(patents[0].limitUsedPercent(), 100.0);

    // The limit in force now; a limit of zero shows nothing used.
    setConfig("psn_income_limit", "0", "2026-03-01");
    // A zero limit gives 0 % rather than a division by zero.
    EXPECT_EQ(tax().patentStatuses()[0].limitUsedPercent(), 0.0);
    db().execute("DELETE FROM tax_configs WHERE code = 'psn_income_limit'");
    EXPECT_EQ(refusal([&] { tax().patentStatuses(); }),
              "Для «psn_income_limit» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
}

// Income is 3 × 200,00 = 600,00 ₽. Goods take the older batch first: 2 × 100 + 1 × 130 = 330,00 ₽.
// Neither batch comes from a receipt, so nothing counts as paid.
TEST_F(TaxFiguresTest, SalesMadeAtTheTillCountInTheFigures) {
    // 600,00 ₽ from the opening batch (2 at 100,00 ₽) and the next one (1 at 130,00 ₽); the rows are
    // stamped by the database's own clock.
    const Instant at = sellForCash({{coffeeId, 3}}).createdAt();
    // A period from one instant to itself, which still takes in the sale.
    const UsnExpenseEstimate e = tax().usnExpenseEstimate(at, at);
    EXPECT_EQ(e.incomeMoney(), rub(600));
    EXPECT_EQ(e.goodsTotalMoney(), rub(330));
    EXPECT_EQ(e.goodsPaidMoney(), Money::zero);
}

}  // namespace
}  // namespace kavro::test
