#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// One income operation of the income-and-expense book: a sale, or a return to a customer with a
// negative income; immutable.
class KudirRow {
public:
    struct Fields {
        std::int64_t number = 0;  // 1 for the first row
        Instant date = 0;
        std::string document{};
        std::string description{};
        Money incomeMoney{};
    };

    KudirRow() = default;
    explicit KudirRow(Fields fields) : f_(std::move(fields)) {}

    std::int64_t number() const { return f_.number; }
    Instant date() const { return f_.date; }
    const std::string& document() const { return f_.document; }
    const std::string& description() const { return f_.description; }
    Money incomeMoney() const { return f_.incomeMoney; }

private:
    Fields f_;
};

}  // namespace kavro
