#pragma once

#include <string_view>

namespace kavro {

// What a row of customer_payments records, stored by name.
class CustomerPaymentKind {
public:
    enum Value { repayment, advance, refund };

    constexpr CustomerPaymentKind(Value value = repayment) : value_(value) {}  // implicit: reads like the enum
    constexpr operator Value() const { return value_; }

    // "advance" and "refund" read as themselves, anything else as a repayment.
    static CustomerPaymentKind parse(std::string_view code);
    std::string_view name() const;
    // The kind as statements, cash notes and the audit log show it.
    std::string_view title() const;

private:
    Value value_;
};

}  // namespace kavro
