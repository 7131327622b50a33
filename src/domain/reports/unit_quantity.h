#pragma once

#include <string>

namespace kavro {

// A quantity in one unit of measure ("шт", "кг"): quantities of different units are kept apart,
// never added into one figure.
struct UnitQuantity {
    std::string unit{};
    double quantity = 0;

    bool operator==(const UnitQuantity&) const = default;
};

}  // namespace kavro
