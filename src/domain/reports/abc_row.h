#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// One product of an ABC analysis of a period; immutable.
class AbcRow {
public:
    struct Fields {
        std::string name{};
        double quantity = 0;
        Money revenueMoney{};
        Money profitMoney{};
        double share = 0;
        std::string abcClass{};
    };

    AbcRow() = default;
    explicit AbcRow(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    double quantity() const { return f_.quantity; }
    Money revenueMoney() const { return f_.revenueMoney; }
    Money profitMoney() const { return f_.profitMoney; }
    // The product's share of the period's revenue, in percent.
    double share() const { return f_.share; }
    // "A", "B" or "C".
    const std::string& abcClass() const { return f_.abcClass; }

private:
    Fields f_;
};

}  // namespace kavro
