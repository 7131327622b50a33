#pragma once

#include <string_view>

namespace kavro {

// What a row of supplier_payments records, stored by name.
class SupplierPaymentKind {
public:
    enum Value { payment, advance, refund, adjustment };

    constexpr SupplierPaymentKind(Value value = payment) : value_(value) {}  // implicit: reads like the enum
    constexpr operator Value() const { return value_; }

    // "advance", "refund" and "adjustment" read as themselves, anything else as a payment.
    static SupplierPaymentKind parse(std::string_view code);
    std::string_view name() const;
    // The kind as statements, cash notes and the audit log show it.
    std::string_view title() const;

private:
    Value value_;
};

}  // namespace kavro
