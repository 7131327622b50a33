#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// A best seller of a period: what was sold, in its unit, and for how much; immutable.
class TopProduct {
public:
    struct Fields {
        std::string name{};
        // The unit of the product sold under the name; "шт" for a product no longer in the catalogue.
        std::string unit{};
        double quantity = 0;
        Money revenueMoney{};
    };

    TopProduct() = default;
    explicit TopProduct(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    const std::string& unit() const { return f_.unit; }
    // The quantity sold, in unit().
    double quantity() const { return f_.quantity; }
    Money revenueMoney() const { return f_.revenueMoney; }
    double revenue() const { return f_.revenueMoney.toDouble(); }

private:
    Fields f_;
};

}  // namespace kavro
