#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

class SqlRow;

// A receipt; immutable.
class Sale {
public:
    struct Fields {
        std::int64_t id = 0;
        Money totalMoney{};
        Money costTotalMoney{};
        std::string paymentMethod = "cash";
        Money changeDueMoney{};
        Instant createdAt = 0;
        std::optional<Instant> returnedAt{};
    };

    Sale() = default;
    explicit Sale(Fields fields) : f_(std::move(fields)) {}

    // Reads a sales row; a NULL payment method reads as "cash", a missing time as now.
    static Sale fromMap(const SqlRow& row);

    // The receipt number.
    std::int64_t id() const { return f_.id; }
    Money totalMoney() const { return f_.totalMoney; }
    double total() const { return f_.totalMoney.toDouble(); }
    Money costTotalMoney() const { return f_.costTotalMoney; }
    // "cash", "card" or "mixed".
    const std::string& paymentMethod() const { return f_.paymentMethod; }
    Money changeDueMoney() const { return f_.changeDueMoney; }
    double changeDue() const { return f_.changeDueMoney.toDouble(); }
    Instant createdAt() const { return f_.createdAt; }
    // Set once the whole receipt has been returned.
    const std::optional<Instant>& returnedAt() const { return f_.returnedAt; }
    Money profitMoney() const { return f_.totalMoney - f_.costTotalMoney; }
    double profit() const { return profitMoney().toDouble(); }

private:
    Fields f_;
};

}  // namespace kavro
