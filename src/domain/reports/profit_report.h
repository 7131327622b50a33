#pragma once

#include "core/money/money.h"

namespace kavro {

// The management profit of a period: revenue and cost of goods net of returns, write-offs,
// expenses, and the cash that came into and went out of the drawer; immutable.
class ProfitReport {
public:
    struct Fields {
        Money revenueMoney{};
        Money costMoney{};
        Money writeOffsMoney{};
        Money expensesMoney{};
        Money cashInMoney{};
        Money cashOutMoney{};
    };

    ProfitReport() = default;
    explicit ProfitReport(Fields fields) : f_(fields) {}

    // Sales less returns.
    Money revenueMoney() const { return f_.revenueMoney; }
    Money costMoney() const { return f_.costMoney; }
    // Posted write-off documents.
    Money writeOffsMoney() const { return f_.writeOffsMoney; }
    Money expensesMoney() const { return f_.expensesMoney; }
    // Positive cash movements.
    Money cashInMoney() const { return f_.cashInMoney; }
    // Negative cash movements, as a positive amount.
    Money cashOutMoney() const { return f_.cashOutMoney; }

    Money grossProfitMoney() const { return f_.revenueMoney - f_.costMoney; }
    Money operatingProfitMoney() const { return grossProfitMoney() - f_.writeOffsMoney - f_.expensesMoney; }
    Money cashFlowMoney() const { return f_.cashInMoney - f_.cashOutMoney; }

private:
    Fields f_;
};

}  // namespace kavro
