/*
 * Works out the income tax in one pass: income floored at zero, tax at the rate, then a reduction
 * by contributions limited by a cap. payableMoney is the tax less that reduction.
 */
#include "domain/tax/usn_income_estimate.h"

namespace kavro {

UsnIncomeEstimate UsnIncomeEstimate::compute(Money income, double rate, Money contributions, bool hasEmployees,
                                             double reductionLimit) {
    const Money base = income < Money::zero ? Money::zero : income;
    const Money tax = base.percent(rate);
    // With employees the cap is reductionLimit percent of the tax: a tax of 10000 with a limit of
    // 50 caps at 5000. Without employees the cap is the whole tax.
    const Money cap = hasEmployees ? tax.percent(reductionLimit) : tax;
    // Contributions of 8000 against a cap of 5000 are capped, reduce the tax by 5000 and leave
    // 5000 payable; contributions equal to the cap are not marked as capped.
    const bool capped = cap < contributions;
    const Money reduction = capped ? cap : contributions;
    return UsnIncomeEstimate({
        .incomeMoney = base,
        .rate = rate,
        .taxMoney = tax,
        .contributionsMoney = contributions,
        .reductionMoney = reduction,
        .payableMoney = tax - reduction,
        .capped = capped,
    });
}

}  // namespace kavro
