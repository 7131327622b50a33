/*
 * Reads one page of the active or archived product listing for a search text through the products
 * repository.
 */
#include "ui/view_models/product_page.h"

#include <algorithm>

#include "data/repositories/products/products_repository.h"

namespace kavro {

ProductPage listProductsPage(ProductsRepository& products, bool archived, const std::string& search,
                             std::int64_t offset, int limit) {
    // A negative offset or limit becomes zero before the read: an offset of -5 reads from the
    // first product.
    return products.listProductsPage(archived, search, std::max<std::int64_t>(offset, 0), std::max(limit, 0));
}

}  // namespace kavro
