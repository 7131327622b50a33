#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/models/product.h"

namespace kavro {

class ProductsRepository;

// One page of a product listing and the number of products the whole listing holds.
struct ProductPage {
    std::vector<Product> products;
    std::int64_t total = 0;
};

// A page of the products of one archive state matching the search, in the listing's order.
ProductPage listProductsPage(ProductsRepository& products, bool archived, const std::string& search,
                             std::int64_t offset, int limit);

}  // namespace kavro
