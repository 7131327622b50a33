#include "ui/view_models/paged_products.h"

namespace kavro {

void PagedProducts::reset(ProductPage first, Source more) {
    source_ = std::move(more);
    total_ = first.total;
    rows_ = std::move(first.products);
}

std::vector<Product> PagedProducts::readMore() {
    if (!canFetchMore() || !source_) return {};
    ProductPage page = source_(static_cast<std::int64_t>(rows_.size()), pageSize_);
    if (page.products.empty()) total_ = static_cast<std::int64_t>(rows_.size());
    return std::move(page.products);
}

void PagedProducts::append(std::vector<Product> rows) {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

}  // namespace kavro
