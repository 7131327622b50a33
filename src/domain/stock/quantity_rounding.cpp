#include "domain/stock/quantity_rounding.h"

#include <cmath>

namespace kavro {

namespace {

// Beyond this a double holds no thousandths, and the product below would lose whole units.
constexpr double kLargestRounded = 1e12;

}  // namespace

double roundedQuantity(double quantity) {
    if (!std::isfinite(quantity) || std::abs(quantity) >= kLargestRounded) return quantity;
    // A whole number of thousandths divided once: the division is rounded correctly, so the result
    // is the double that the decimal text reads back as. Adding zero turns -0 into 0.
    return std::round(quantity * 1000.0) / 1000.0 + 0.0;
}

}  // namespace kavro
