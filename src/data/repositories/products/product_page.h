#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/product.h"

namespace kavro {

// One page of the product listing, in its order, and how many products the whole listing holds.
struct ProductPage {
    std::vector<Product> products;
    std::int64_t total = 0;
};

}  // namespace kavro
