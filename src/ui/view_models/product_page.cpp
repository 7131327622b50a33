#include "ui/view_models/product_page.h"

#include <algorithm>

#include "data/repositories/products/products_repository.h"

namespace kavro {

ProductPage listProductsPage(ProductsRepository& products, bool archived, const std::string& search,
                             std::int64_t offset, int limit) {
    // Cut from the whole listing until the catalogue can be read a page at a time.
    std::vector<Product> all = products.listProducts(archived, search);
    ProductPage page;
    page.total = static_cast<std::int64_t>(all.size());
    const auto first = std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)));
    const auto last = std::min<std::size_t>(all.size(), first + static_cast<std::size_t>(std::max(limit, 0)));
    page.products.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first)),
                         std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(last)));
    return page;
}

}  // namespace kavro
