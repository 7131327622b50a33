#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// One operation on a customer's statement with the balance after it; immutable.
class CustomerStatementLine {
public:
    struct Fields {
        Instant date = 0;
        std::string title{};
        std::string reference{};
        Money chargedMoney{};  // raises the debt
        Money paidMoney{};     // lowers it
        Money balanceMoney{};  // the running balance after the line
    };

    explicit CustomerStatementLine(Fields fields) : f_(std::move(fields)) {}

    Instant date() const { return f_.date; }
    const std::string& title() const { return f_.title; }
    const std::string& reference() const { return f_.reference; }
    Money chargedMoney() const { return f_.chargedMoney; }
    Money paidMoney() const { return f_.paidMoney; }
    Money balanceMoney() const { return f_.balanceMoney; }

private:
    Fields f_;
};

}  // namespace kavro
