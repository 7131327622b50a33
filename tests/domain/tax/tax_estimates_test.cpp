/*
 * Checks the arithmetic of the simplified-system estimates: the tax on income reduced by
 * contributions, the tax on income less expenses against the minimum tax, and also a register
 * day's total and a patent's share of its income limit. Amounts are written in whole roubles
 * through rub and compared as exact kopeck values.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "domain/tax/income_register_row.h"
#include "domain/tax/patent_status.h"
#include "domain/tax/usn_expense_estimate.h"
#include "domain/tax/usn_income_estimate.h"

namespace kavro {
namespace {

// Whole roubles to kopecks, so rub(1'000) is 100 000 minor units.
constexpr Money rub(std::int64_t roubles) { return Money::fromMinor(roubles * 100); }

// At 6 %, 1 000 000 ₽ gives a tax of 60 000 ₽. Without employees, contributions reduce the tax up
// to its whole amount, so 70 000 ₽ is cut to 60 000 ₽ and nothing is payable. With employees the
// cap is half the tax, 30 000 ₽, so 45 000 ₽ is capped. Contributions of exactly half are not
// marked capped. Negative income counts as zero income.
TEST(UsnIncomeEstimate, ContributionsReduceTheTaxUpToTheCap) {
    const struct {
        const char* scenario;
        Money income;
        bool hasEmployees;
        Money contributions;
        Money tax, reduction, payable;
        bool capped;
    } cases[] = {
        {"no employees, contributions above the tax", rub(1'000'000), false, rub(70'000), rub(60'000), rub(60'000),
         rub(0), true},
        {"no employees, contributions below the tax", rub(1'000'000), false, rub(20'000), rub(60'000), rub(20'000),
         rub(40'000), false},
        {"employees, contributions below half the tax", rub(1'000'000), true, rub(20'000), rub(60'000), rub(20'000),
         rub(40'000), false},
        {"employees, contributions above half the tax", rub(1'000'000), true, rub(45'000), rub(60'000), rub(30'000),
         rub(30'000), true},
        {"employees, contributions exactly half", rub(1'000'000), true, rub(30'000), rub(60'000), rub(30'000),
         rub(30'000), false},
        {"more returns than sales", rub(-5'000), false, rub(1'000), rub(0), rub(0), rub(0), true},
        // 6 % of 123,45 ₽ is 7,407 ₽: half-up to 7,41 ₽; half of it, 3,705 ₽, to 3,71 ₽.
        {"kopecks rounded half-up", Money::fromMinor(12'345), true, rub(100), Money::fromMinor(741),
         Money::fromMinor(371), Money::fromMinor(370), true},
    };
    for (const auto& c : cases) {
        // The rate is 6, and the last argument, 50, matches the half-of-tax cap that the employee
        // cases expect.
        const UsnIncomeEstimate e = UsnIncomeEstimate::compute(c.income, 6, c.contributions, c.hasEmployees, 50);
        // The reported income is clamped at zero. Only the returns case goes below it.
        EXPECT_EQ(e.incomeMoney(), c.income < Money::zero ? Money::zero : c.income) << c.scenario;
        EXPECT_EQ(e.taxMoney(), c.tax) << c.scenario;
        EXPECT_EQ(e.contributionsMoney(), c.contributions) << c.scenario;
        EXPECT_EQ(e.reductionMoney(), c.reduction) << c.scenario;
        EXPECT_EQ(e.payableMoney(), c.payable) << c.scenario;
        EXPECT_EQ(e.capped(), c.capped) << c.scenario;
        EXPECT_DOUBLE_EQ(e.rate(), 6.0);
    }
}

// At 15 % with a 1 % minimum, the expenses counted are paid goods plus other expenses, and unpaid
// goods are only pending. In the first case the base is 1 000 000 − 950 000 = 50 000 ₽, the
// ordinary tax is 7 500 ₽, and the minimum of 10 000 ₽ wins. When expenses exceed income the base
// is 0, a loss is flagged and the minimum is due.
TEST(UsnExpenseEstimate, TheMinimumTaxWinsWhenTheOrdinaryTaxIsLess) {
    const struct {
        const char* scenario;
        Money income, goodsTotal, goodsPaid, other;
        Money base, ordinary, minimum, tax;
        bool minimumApplies, loss;
    } cases[] = {
        {"minimum wins", rub(1'000'000), rub(800'000), rub(700'000), rub(250'000), rub(50'000), rub(7'500), rub(10'000),
         rub(10'000), true, false},
        {"ordinary wins", rub(1'000'000), rub(500'000), rub(500'000), rub(100'000), rub(400'000), rub(60'000),
         rub(10'000), rub(60'000), false, false},
        {"expenses above income", rub(100'000), rub(90'000), rub(90'000), rub(30'000), rub(0), rub(0), rub(1'000),
         rub(1'000), true, true},
        {"equal taxes: the ordinary one", rub(100'000), rub(0), rub(0), Money::fromMinor(9'333'334),
         Money::fromMinor(666'666), rub(1'000), rub(1'000), rub(1'000), false, false},
    };
    for (const auto& c : cases) {
        const UsnExpenseEstimate e({.incomeMoney = c.income,
                                    .goodsTotalMoney = c.goodsTotal,
                                    .goodsPaidMoney = c.goodsPaid,
                                    .otherExpensesMoney = c.other,
                                    .rate = 15,
                                    .minRate = 1,
                                    .undocumentedCount = 0});
        EXPECT_EQ(e.recognisedExpensesMoney(), c.goodsPaid + c.other) << c.scenario;
        EXPECT_EQ(e.pendingGoodsMoney(), c.goodsTotal - c.goodsPaid) << c.scenario;
        EXPECT_EQ(e.taxBaseMoney(), c.base) << c.scenario;
        EXPECT_EQ(e.ordinaryTaxMoney(), c.ordinary) << c.scenario;
        EXPECT_EQ(e.minimumTaxMoney(), c.minimum) << c.scenario;
        EXPECT_EQ(e.minimumTaxApplies(), c.minimumApplies) << c.scenario;
        EXPECT_EQ(e.taxMoney(), c.tax) << c.scenario;
        EXPECT_EQ(e.hasLoss(), c.loss) << c.scenario;
    }
}

TEST(TaxRecords, RegisterTotalAndPatentShareOfTheLimit) {
    // The day's total is cash plus card less refunds: 1 000 + 800 − 200 = 1 600 ₽.
    const IncomeRegisterRow day({.day = 0, .cashMoney = rub(1'000), .cardMoney = rub(800), .refundsMoney = rub(200)});
    EXPECT_EQ(day.totalMoney(), rub(1'600));

    // The share is income over limit as a percentage. One kopeck over a limit of 6 000 000 000
    // kopecks adds 100 / 6e9, and a zero limit gives 0 rather than dividing by zero.
    const struct {
        Money income, limit;
        double percent;
    } patents[] = {
        {rub(60'000'000), rub(60'000'000), 100.0},
        {Money::fromMinor(6'000'000'001), rub(60'000'000), 100.0 + 100.0 / 6e9},  // one kopeck over
        {rub(15'000'000), rub(60'000'000), 25.0},
        {rub(1'000), Money::zero, 0.0},
    };
    for (const auto& p : patents) {
        const PatentStatus s({.name = "Розница", .incomeMoney = p.income, .limitMoney = p.limit});
        // The tolerance of 1e-12 is far below the one-kopeck excess of about 1.7e-8, so that case
        // cannot pass as exactly 100.
        EXPECT_NEAR(s.limitUsedPercent(), p.percent, 1e-12) << p.income.minor();
    }
}

}  // namespace
}  // namespace kavro
