#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kavro {

// A product whose stock on the card disagrees with the sum of its stock journal; immutable.
class StockDiscrepancy {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string unit{};
        double stock = 0;
        double journal = 0;
    };

    StockDiscrepancy() = default;
    explicit StockDiscrepancy(Fields fields) : f_(std::move(fields)) {}

    // The product id.
    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    const std::string& unit() const { return f_.unit; }
    // The card's figure.
    double stock() const { return f_.stock; }
    // The sum of the product's movements over all warehouses.
    double journal() const { return f_.journal; }

    // The two differ by more than 1e-6 (float sums of the journal drift below that).
    bool hasDifference() const;
    // "<name>: остаток 10.0, по движениям 9.5".
    std::string toString() const;

private:
    Fields f_;
};

}  // namespace kavro
