#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// A product in stock that has not sold lately; immutable.
class SlowMover {
public:
    struct Fields {
        std::string name{};
        double stock = 0;
        std::string unit{};
        Money stockValueMoney{};
        std::optional<Instant> lastSold{};
    };

    SlowMover() = default;
    explicit SlowMover(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    double stock() const { return f_.stock; }
    const std::string& unit() const { return f_.unit; }
    // The average cost times the stock.
    Money stockValueMoney() const { return f_.stockValueMoney; }
    // The last sale ever; none when the product never sold.
    const std::optional<Instant>& lastSold() const { return f_.lastSold; }

private:
    Fields f_;
};

}  // namespace kavro
