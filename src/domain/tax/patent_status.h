#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// A patent with the shop's income in its days, against the patent income limit; immutable.
class PatentStatus {
public:
    struct Fields {
        std::string name{};
        std::string number{};
        Instant validFrom = 0;
        Instant validTo = 0;
        Money incomeMoney{};
        Money limitMoney{};
    };

    PatentStatus() = default;
    explicit PatentStatus(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    const std::string& number() const { return f_.number; }
    Instant validFrom() const { return f_.validFrom; }
    Instant validTo() const { return f_.validTo; }
    Money incomeMoney() const { return f_.incomeMoney; }
    Money limitMoney() const { return f_.limitMoney; }
    // Income as a percent of the limit; 0 when the limit is zero.
    double limitUsedPercent() const {
        if (f_.limitMoney == Money::zero) return 0.0;
        return static_cast<double>(f_.incomeMoney.minor()) / static_cast<double>(f_.limitMoney.minor()) * 100.0;
    }

private:
    Fields f_;
};

}  // namespace kavro
