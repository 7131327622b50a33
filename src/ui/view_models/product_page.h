#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/product.h"

namespace kavro {

// One page of a product listing and the number of products the whole listing holds.
struct ProductPage {
    std::vector<Product> rows;
    std::int64_t total = 0;
};

}  // namespace kavro
