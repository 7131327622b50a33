#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// A best seller of a period: what was sold and for how much; immutable.
class TopProduct {
public:
    struct Fields {
        std::string name{};
        double quantity = 0;
        Money revenueMoney{};
    };

    TopProduct() = default;
    explicit TopProduct(Fields fields) : f_(std::move(fields)) {}

    const std::string& name() const { return f_.name; }
    // The quantity sold.
    double quantity() const { return f_.quantity; }
    Money revenueMoney() const { return f_.revenueMoney; }
    double revenue() const { return f_.revenueMoney.toDouble(); }

private:
    Fields f_;
};

}  // namespace kavro
