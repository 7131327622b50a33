/*
 * Declares the immutable value type for a supplier's requisites. Fields gathers every value, the
 * explicit constructor moves it in, and the getters return references into it or copies of
 * scalars. A default-constructed object has empty strings, no contract date, zero payment days and
 * a zero credit limit.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// Only a reference to SqlRow appears below, so a declaration is enough and the SQL headers stay
// out of this one.
class SqlRow;

// A supplier's legal and bank details and the terms agreed with it; immutable.
class SupplierRequisites {
public:
    // fromMap fills these through designated initialisers, which must follow this declaration
    // order, so reordering the members breaks that code.
    struct Fields {
        std::string fullName{};
        std::string inn{};
        std::string kpp{};
        std::string ogrn{};
        std::string legalAddress{};
        std::string actualAddress{};
        std::string bankName{};
        std::string bankBik{};
        std::string bankAccount{};
        std::string correspondentAccount{};
        std::string contactPerson{};
        std::string email{};
        std::string contractNumber{};
        // Empty when no date is stored, which is distinct from a stored time of zero.
        std::optional<Instant> contractDate{};
        std::int64_t paymentDays = 0;
        Money creditLimitMoney{};
    };

    SupplierRequisites() = default;
    // Taken by value, so a caller can move a temporary Fields in without copying its strings.
    explicit SupplierRequisites(Fields fields) : f_(std::move(fields)) {}

    // Reads the requisites columns of a suppliers row; payment_days is truncated to whole days.
    static SupplierRequisites fromMap(const SqlRow& row);

    const std::string& fullName() const { return f_.fullName; }
    const std::string& inn() const { return f_.inn; }
    const std::string& kpp() const { return f_.kpp; }
    const std::string& ogrn() const { return f_.ogrn; }
    const std::string& legalAddress() const { return f_.legalAddress; }
    const std::string& actualAddress() const { return f_.actualAddress; }
    const std::string& bankName() const { return f_.bankName; }
    const std::string& bankBik() const { return f_.bankBik; }
    const std::string& bankAccount() const { return f_.bankAccount; }
    const std::string& correspondentAccount() const { return f_.correspondentAccount; }
    const std::string& contactPerson() const { return f_.contactPerson; }
    const std::string& email() const { return f_.email; }
    const std::string& contractNumber() const { return f_.contractNumber; }
    const std::optional<Instant>& contractDate() const { return f_.contractDate; }
    std::int64_t paymentDays() const { return f_.paymentDays; }
    Money creditLimitMoney() const { return f_.creditLimitMoney; }

private:
    Fields f_;
};

}  // namespace kavro
