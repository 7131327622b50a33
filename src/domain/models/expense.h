#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

class SqlRow;

// An expense as the expense list shows it; immutable.
class Expense {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string categoryName{};
        Money amountMoney{};
        Instant spentAt = 0;
        std::string counterparty{};
        std::string documentNumber{};
        std::string attachmentPath{};
        std::string note{};
    };

    Expense() = default;
    explicit Expense(Fields fields) : f_(std::move(fields)) {}

    // Reads an expenses row with the category's name joined as category_name.
    static Expense fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::string& categoryName() const { return f_.categoryName; }
    Money amountMoney() const { return f_.amountMoney; }
    Instant spentAt() const { return f_.spentAt; }
    const std::string& counterparty() const { return f_.counterparty; }
    const std::string& documentNumber() const { return f_.documentNumber; }
    const std::string& attachmentPath() const { return f_.attachmentPath; }
    const std::string& note() const { return f_.note; }

    // A document number or an attached file backs the expense.
    bool hasSupportingDocument() const { return !f_.documentNumber.empty() || !f_.attachmentPath.empty(); }

private:
    Fields f_;
};

}  // namespace kavro
