#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/repositories/products/product_page.h"

namespace kavro {

// The rows of a product listing read so far and the size of the whole listing, grown a page at a
// time by the list models as their views scroll, so a listing of any size costs a page to show.
class PagedProducts {
public:
    // The page of the listing from the offset, at most the limit.
    using Source = std::function<ProductPage(std::int64_t offset, int limit)>;

    explicit PagedProducts(int pageSize) : pageSize_(pageSize) {}

    // Starts the listing afresh with its first page, already read.
    void reset(ProductPage first, Source more);
    int size() const { return static_cast<int>(rows_.size()); }
    std::int64_t total() const { return total_; }
    const Product& at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    bool canFetchMore() const { return static_cast<std::int64_t>(rows_.size()) < total_; }
    // Reads the next page without keeping it, so that a model can announce the rows first; an
    // empty page means the listing shrank under us, and no more is asked for.
    std::vector<Product> readMore();
    void append(std::vector<Product> rows);

private:
    int pageSize_;
    Source source_;
    std::int64_t total_ = 0;
    std::vector<Product> rows_;
};

}  // namespace kavro
