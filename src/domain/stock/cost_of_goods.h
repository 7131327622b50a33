#pragma once

#include "core/money/money.h"

namespace kavro {

// The cost of goods of one issue from stock: the total and the unit cost it works out to.
struct CostOfGoods {
    Money total;
    Money unit;

    friend bool operator==(const CostOfGoods&, const CostOfGoods&) = default;
};

}  // namespace kavro
