#pragma once

#include <cstdint>

namespace kavro {

// One product's stock in one warehouse: the sum of its stock-journal rows there. Immutable.
class WarehouseStock {
public:
    WarehouseStock(std::int64_t warehouseId, double quantity) : warehouseId_(warehouseId), quantity_(quantity) {}

    std::int64_t warehouseId() const { return warehouseId_; }
    double quantity() const { return quantity_; }

    friend bool operator==(const WarehouseStock&, const WarehouseStock&) = default;

private:
    std::int64_t warehouseId_;
    double quantity_;
};

}  // namespace kavro
