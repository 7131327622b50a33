#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// What the shop owes one supplier, from its posted receipts and returns and the payments recorded
// with it; immutable.
class SupplierAccount {
public:
    struct Fields {
        std::string name{};
        Money receiptsMoney{};
        Money returnsMoney{};
        Money paymentsMoney{};  // payments less refunds
        Money advancesMoney{};
        Money adjustmentsMoney{};  // signed
        Money overdueMoney{};
        Money creditLimitMoney{};
        std::optional<Instant> oldestDue{};  // earliest passed due date of a posted receipt
    };

    explicit SupplierAccount(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    Money receiptsMoney() const { return f_.receiptsMoney; }
    Money returnsMoney() const { return f_.returnsMoney; }
    Money paymentsMoney() const { return f_.paymentsMoney; }
    Money advancesMoney() const { return f_.advancesMoney; }
    Money adjustmentsMoney() const { return f_.adjustmentsMoney; }
    Money overdueMoney() const { return f_.overdueMoney; }
    Money creditLimitMoney() const { return f_.creditLimitMoney; }
    const std::optional<Instant>& oldestDue() const { return f_.oldestDue; }

    // Positive: the shop owes; negative: the supplier holds an advance.
    Money balanceMoney() const {
        return f_.receiptsMoney - f_.returnsMoney - f_.paymentsMoney - f_.advancesMoney + f_.adjustmentsMoney;
    }
    bool isInDebt() const { return balanceMoney() > Money::zero; }
    bool exceedsCreditLimit() const {
        return f_.creditLimitMoney > Money::zero && f_.creditLimitMoney < balanceMoney();
    }
    bool hasOverdue() const { return f_.overdueMoney > Money::zero; }

private:
    Fields f_;
};

}  // namespace kavro
