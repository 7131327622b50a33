#pragma once

#include <string>
#include <utility>

#include "core/time/period.h"

namespace kavro {

// A row of the stock journal as the control report lists it; immutable.
class StockMovementReportRow {
public:
    struct Fields {
        Instant createdAt = 0;
        std::string product{};
        // The product's unit; "шт" for a deleted product.
        std::string unit{};
        std::string type{};
        double quantity = 0;
        std::string reason{};
    };

    StockMovementReportRow() = default;
    explicit StockMovementReportRow(Fields fields) : f_(std::move(fields)) {}

    Instant createdAt() const { return f_.createdAt; }
    // The product's name; for a deleted product the name kept with the movement.
    const std::string& product() const { return f_.product; }
    const std::string& unit() const { return f_.unit; }
    // The movement type code as stored.
    const std::string& type() const { return f_.type; }
    // What the movement is called on screen and on paper ("Приход"); an unknown code as it is.
    std::string operationName() const;
    // Signed: positive in, negative out.
    double quantity() const { return f_.quantity; }
    const std::string& reason() const { return f_.reason; }

private:
    Fields f_;
};

}  // namespace kavro
