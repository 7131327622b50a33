#pragma once

#include <cstdint>
#include <string>

#include "data/repositories/products/product_page.h"

namespace kavro {

class ProductsRepository;

// A page of the products of one archive state matching the search, in the listing's order; a
// negative offset or limit counts as none.
ProductPage listProductsPage(ProductsRepository& products, bool archived, const std::string& search,
                             std::int64_t offset, int limit);

}  // namespace kavro
