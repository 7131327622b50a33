#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kavro {

// A product whose stock on the card disagrees with the sum of its stock journal, or whose open
// batches hold other than that stock (nothing while it is below zero); immutable.
class StockDiscrepancy {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string unit{};
        double stock = 0;
        double journal = 0;
        double batches = 0;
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

    // What the product's open batches hold.
    double batches() const { return f_.batches; }

    // The journal or the batches differ from the card by more than 1e-6 (float sums drift below that).
    bool hasDifference() const { return journalDiffers() || batchesDiffer(); }
    bool journalDiffers() const;
    // The batches hold other than the stock, or anything while it is below zero.
    bool batchesDiffer() const;
    // "<name>: остаток 10.0, по движениям 9.5", with ", в партиях 7.0" when the batches differ.
    std::string toString() const;

private:
    Fields f_;
};

}  // namespace kavro
