#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

class SqlRow;

// A regular customer with a discount and a credit limit; immutable.
class Customer {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string phone{};
        std::string inn{};
        std::string address{};
        double discountPercent = 0;
        Money creditLimitMoney{};
        std::string note{};
    };

    Customer() = default;
    explicit Customer(Fields fields) : f_(std::move(fields)) {}

    // Reads a customers row; the archived flag and the bonus are not kept.
    static Customer fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    const std::string& phone() const { return f_.phone; }
    const std::string& inn() const { return f_.inn; }
    const std::string& address() const { return f_.address; }
    double discountPercent() const { return f_.discountPercent; }
    Money creditLimitMoney() const { return f_.creditLimitMoney; }
    const std::string& note() const { return f_.note; }
    bool allowsCredit() const { return f_.creditLimitMoney > Money::zero; }

private:
    Fields f_;
};

}  // namespace kavro
