#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// A row of the cash journal as the control report lists it; immutable.
class CashMovementReportRow {
public:
    struct Fields {
        Instant createdAt = 0;
        std::string type{};
        Money amountMoney{};
        std::string note{};
        std::string employee{};
    };

    CashMovementReportRow() = default;
    explicit CashMovementReportRow(Fields fields) : f_(std::move(fields)) {}

    Instant createdAt() const { return f_.createdAt; }
    // The movement type code as stored.
    const std::string& type() const { return f_.type; }
    // What the operation is called on screen and on paper ("Внесение"); an unknown code as it is.
    std::string operationName() const;
    // Signed as stored: positive into the drawer, negative out of it.
    Money amountMoney() const { return f_.amountMoney; }
    const std::string& note() const { return f_.note; }
    // The employee's name, '' when none.
    const std::string& employee() const { return f_.employee; }

private:
    Fields f_;
};

}  // namespace kavro
