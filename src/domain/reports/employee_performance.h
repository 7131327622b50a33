/*
 * Holds one employee's sales count, revenue and profit as a value built once from Fields. The
 * double getters convert the exact Money amounts for callers that need floating point.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// One employee's sales in a period; immutable.
class EmployeePerformance {
public:
    struct Fields {
        std::string name{};
        std::int64_t salesCount = 0;
        Money revenueMoney{};
        Money profitMoney{};
    };

    EmployeePerformance() = default;
    explicit EmployeePerformance(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    std::int64_t salesCount() const { return f_.salesCount; }
    Money revenueMoney() const { return f_.revenueMoney; }
    // The double can round, so sums should use revenueMoney().
    double revenue() const { return f_.revenueMoney.toDouble(); }
    Money profitMoney() const { return f_.profitMoney; }
    double profit() const { return f_.profitMoney.toDouble(); }

private:
    Fields f_;
};

}  // namespace kavro
