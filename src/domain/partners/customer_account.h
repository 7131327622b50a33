#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// What one customer owes the shop, from credit sales and the customer's payments; immutable.
class CustomerAccount {
public:
    struct Fields {
        std::string name{};
        Money creditSalesMoney{};
        Money repaymentsMoney{};
        Money advancesMoney{};
        Money refundsMoney{};
        Money creditLimitMoney{};
    };

    explicit CustomerAccount(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    Money creditSalesMoney() const { return f_.creditSalesMoney; }
    Money repaymentsMoney() const { return f_.repaymentsMoney; }
    Money advancesMoney() const { return f_.advancesMoney; }
    Money refundsMoney() const { return f_.refundsMoney; }
    Money creditLimitMoney() const { return f_.creditLimitMoney; }

    // Positive: the customer owes; negative: the customer has paid ahead.
    Money balanceMoney() const { return f_.creditSalesMoney + f_.refundsMoney - f_.repaymentsMoney - f_.advancesMoney; }
    bool isInDebt() const { return balanceMoney() > Money::zero; }
    bool hasAdvance() const { return balanceMoney() < Money::zero; }
    // Zero without a limit; otherwise what is left of it, never below zero.
    Money availableCreditMoney() const {
        if (f_.creditLimitMoney == Money::zero) return Money::zero;
        const Money left = f_.creditLimitMoney - balanceMoney();
        return left > Money::zero ? left : Money::zero;
    }
    bool isOverLimit() const { return f_.creditLimitMoney > Money::zero && f_.creditLimitMoney < balanceMoney(); }

private:
    Fields f_;
};

}  // namespace kavro
