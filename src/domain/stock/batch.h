#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/money/money.h"
#include "core/sql/sql_row.h"
#include "core/time/period.h"

namespace kavro {

// A quantity of one product received at one unit cost, with what is left of it; read model.
class Batch {
public:
    Batch(std::int64_t id, Instant receivedAt, Money cost, double quantity, double quantityLeft,
          std::optional<Instant> expiresAt, std::string batchNumber, std::string supplierName, std::string unit = {});

    // A stock_batches row with the joined supplier_name and unit; a missing receipt time reads as now.
    static Batch fromMap(const SqlRow& row);

    std::int64_t id() const { return id_; }
    Instant receivedAt() const { return receivedAt_; }
    Money cost() const { return cost_; }
    double quantity() const { return quantity_; }
    double quantityLeft() const { return quantityLeft_; }
    const std::optional<Instant>& expiresAt() const { return expiresAt_; }
    const std::string& batchNumber() const { return batchNumber_; }
    const std::string& supplierName() const { return supplierName_; }
    // Its product's unit, '' when the product is gone.
    const std::string& unit() const { return unit_; }

    // Unit cost times the quantity left, half-up.
    Money valueMoney() const;
    // Whole days from now to the expiry, truncated toward zero; nothing without an expiry date.
    std::optional<std::int64_t> daysToExpiry() const;

private:
    std::int64_t id_;
    Instant receivedAt_;
    Money cost_;
    double quantity_;
    double quantityLeft_;
    std::optional<Instant> expiresAt_;
    std::string batchNumber_;
    std::string supplierName_;
    std::string unit_;
};

}  // namespace kavro
