#include "ui/view_models/paged_products.h"

namespace kavro {

void PagedProducts::reset(ProductPage first, PageReader more) {
    source_ = std::move(more);
    ticket_ = tickets_.next();
    fetching_ = false;
    total_ = first.total;
    rows_ = std::move(first.products);
}

void PagedProducts::fetchMore(QObject* receiver, std::function<void(std::vector<Product>)> arrived) {
    if (!canFetchMore() || !source_) return;
    fetching_ = true;
    const int ticket = ticket_;
    PageRead read;
    read.offset = static_cast<std::int64_t>(rows_.size());
    read.limit = pageSize_;
    read.wanted = tickets_.stillWanted(ticket);
    read.deliver = [this, ticket, arrived = std::move(arrived)](ProductPage page) {
        if (!tickets_.current(ticket)) return;
        if (page.products.empty()) {
            fetching_ = false;
            total_ = static_cast<std::int64_t>(rows_.size());
            return;
        }
        // Still fetching while the rows go in: whoever asks for more as they are announced asks
        // again once they are shown.
        arrived(std::move(page.products));
        if (tickets_.current(ticket)) fetching_ = false;
    };
    read.failed = [this, ticket] {
        if (!tickets_.current(ticket)) return;
        // What could not be read is not asked for again with every scroll.
        fetching_ = false;
        total_ = static_cast<std::int64_t>(rows_.size());
    };
    source_(receiver, std::move(read));
}

void PagedProducts::append(std::vector<Product> rows) {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

}  // namespace kavro
