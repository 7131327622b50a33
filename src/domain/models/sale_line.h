#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

class SqlRow;

// A line of a receipt as a return reads it; immutable.
class SaleLine {
public:
    struct Fields {
        std::int64_t id = 0;
        std::optional<std::int64_t> productId{};
        std::string name{};
        double quantity = 0;
        double returnedQuantity = 0;
        Money priceMoney{};
        Money costMoney{};
        Money discountMoney{};
    };

    SaleLine() = default;
    explicit SaleLine(Fields fields) : f_(std::move(fields)) {}

    // Reads a sale_items row; the product is none once the product has been deleted.
    static SaleLine fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::optional<std::int64_t>& productId() const { return f_.productId; }
    // The product name at the time of sale.
    const std::string& name() const { return f_.name; }
    double quantity() const { return f_.quantity; }
    double returnedQuantity() const { return f_.returnedQuantity; }
    // Unit price.
    Money priceMoney() const { return f_.priceMoney; }
    // Unit cost.
    Money costMoney() const { return f_.costMoney; }
    // The line's share of the receipt discount.
    Money discountMoney() const { return f_.discountMoney; }

private:
    Fields f_;
};

}  // namespace kavro
