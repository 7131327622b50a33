#pragma once

#include "core/money/money.h"

namespace kavro {

// The simplified tax on income for a period, reduced by the insurance contributions paid; immutable.
class UsnIncomeEstimate {
public:
    struct Fields {
        Money incomeMoney{};
        double rate = 0;  // percent
        Money taxMoney{};
        Money contributionsMoney{};
        Money reductionMoney{};
        Money payableMoney{};
        bool capped = false;  // the cap, not the contributions, limited the reduction
    };

    UsnIncomeEstimate() = default;
    explicit UsnIncomeEstimate(Fields fields) : f_(fields) {}

    // The arithmetic of the estimate: income below zero counts as zero; contributions reduce the
    // tax in full, or with employees up to reductionLimit percent of it.
    static UsnIncomeEstimate compute(Money income, double rate, Money contributions, bool hasEmployees,
                                     double reductionLimit);

    Money incomeMoney() const { return f_.incomeMoney; }
    double rate() const { return f_.rate; }
    Money taxMoney() const { return f_.taxMoney; }
    Money contributionsMoney() const { return f_.contributionsMoney; }
    Money reductionMoney() const { return f_.reductionMoney; }
    Money payableMoney() const { return f_.payableMoney; }
    bool capped() const { return f_.capped; }

private:
    Fields f_;
};

}  // namespace kavro
