/*
 * Builds stock batches from database rows and derives each batch's remaining value and its days to
 * expiry from the stored cost, quantities and dates.
 */
#include "domain/stock/batch.h"

#include <utility>

#include "core/time/app_clock.h"
#include "domain/models/row_fields.h"

namespace kavro {

Batch::Batch(std::int64_t id, Instant receivedAt, Money cost, double quantity, double quantityLeft,
             std::optional<Instant> expiresAt, std::string batchNumber, std::string supplierName, std::string unit)
    : id_(id),
      receivedAt_(receivedAt),
      cost_(cost),
      quantity_(quantity),
      quantityLeft_(quantityLeft),
      expiresAt_(expiresAt),
      batchNumber_(std::move(batchNumber)),
      supplierName_(std::move(supplierName)),
      unit_(std::move(unit)) {}

Batch Batch::fromMap(const SqlRow& row) {
    const RowFields f(row);
    // The cost is read in minor units straight from the row, and the expiry stays empty when the
    // row has none.
    return Batch(f.id(), f.instantOrNow("received_at"), Money::fromSql(row["cost_minor"]), f.number("qty"),
                 f.number("qty_left"), f.instant("expires_at"), f.text("batch_number"), f.text("supplier_name"),
                 f.text("unit"));
}

Money Batch::valueMoney() const { return cost_.multiply(quantityLeft_); }

std::optional<std::int64_t> Batch::daysToExpiry() const {
    if (!expiresAt_) return std::nullopt;
    constexpr std::int64_t secondsPerDay = 24 * 60 * 60;
    // Instants count seconds. Integer division truncates toward zero, so 36 hours left gives 1,
    // and an expiry 36 hours past gives -1.
    return (*expiresAt_ - AppClock().now()) / secondsPerDay;
}

}  // namespace kavro
