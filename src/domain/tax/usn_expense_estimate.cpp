/*
 * Figures the tax base as income less paid goods and other expenses, floored at zero so that a
 * loss gives no negative base.
 */
#include "domain/tax/usn_expense_estimate.h"

namespace kavro {

Money UsnExpenseEstimate::taxBaseMoney() const {
    const Money base = f_.incomeMoney - f_.goodsPaidMoney - f_.otherExpensesMoney;
    return base < Money::zero ? Money::zero : base;
}

}  // namespace kavro
