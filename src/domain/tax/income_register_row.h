#pragma once

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// One day of the income register: takings by kind of payment and the refunds of the day; immutable.
class IncomeRegisterRow {
public:
    struct Fields {
        Instant day = 0;  // local midnight
        Money cashMoney{};
        Money cardMoney{};  // card and mixed receipts, in full
        Money refundsMoney{};
    };

    IncomeRegisterRow() = default;
    explicit IncomeRegisterRow(Fields fields) : f_(fields) {}

    Instant day() const { return f_.day; }
    Money cashMoney() const { return f_.cashMoney; }
    Money cardMoney() const { return f_.cardMoney; }
    Money refundsMoney() const { return f_.refundsMoney; }
    Money totalMoney() const { return f_.cashMoney + f_.cardMoney - f_.refundsMoney; }

private:
    Fields f_;
};

}  // namespace kavro
