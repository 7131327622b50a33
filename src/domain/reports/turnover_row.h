#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// A product's stock turnover in a period; immutable.
class TurnoverRow {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string unit{};
        double opening = 0;
        double incoming = 0;
        double outgoing = 0;
        Money avgCostMoney{};
    };

    TurnoverRow() = default;
    explicit TurnoverRow(Fields fields) : f_(std::move(fields)) {}

    // The product id.
    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    const std::string& unit() const { return f_.unit; }
    // The stock at the start of the period.
    double opening() const { return f_.opening; }
    double incoming() const { return f_.incoming; }
    // Issued during the period, as a positive quantity.
    double outgoing() const { return f_.outgoing; }
    Money avgCostMoney() const { return f_.avgCostMoney; }

    double closing() const { return f_.opening + f_.incoming - f_.outgoing; }
    // Nothing held and nothing moved; stock that came and went in the period is not empty.
    bool isEmpty() const;
    Money openingValueMoney() const { return f_.avgCostMoney.multiply(f_.opening); }
    Money closingValueMoney() const { return f_.avgCostMoney.multiply(closing()); }

private:
    Fields f_;
};

}  // namespace kavro
