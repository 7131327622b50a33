#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/partners/supplier_statement_line.h"

namespace kavro {

// Every operation with a supplier over a period with the running balance: the source of the
// reconciliation act. Immutable.
class SupplierStatement {
public:
    struct Fields {
        std::int64_t supplierId = 0;
        std::string supplierName{};
        Instant from = 0;
        Instant to = 0;
        Money openingMoney{};
        std::vector<SupplierStatementLine> lines{};  // in date order
    };

    explicit SupplierStatement(Fields fields) : f_(std::move(fields)) {}

    std::int64_t supplierId() const { return f_.supplierId; }
    const std::string& supplierName() const { return f_.supplierName; }
    Instant from() const { return f_.from; }
    Instant to() const { return f_.to; }
    Money openingMoney() const { return f_.openingMoney; }
    const std::vector<SupplierStatementLine>& lines() const { return f_.lines; }

    // The last line's balance, or the opening balance without lines.
    Money closingMoney() const { return f_.lines.empty() ? f_.openingMoney : f_.lines.back().balanceMoney(); }
    Money paidTotalMoney() const;
    Money debtTotalMoney() const;

private:
    Fields f_;
};

}  // namespace kavro
