#pragma once

#include <QModelIndex>

#include "ui/view_models/paged_products.h"

namespace kavro {

// A flat item model over a product listing that its view grows a page at a time: the row count
// and fetching for the till's grid and the goods table alike.
template <class Base>
class PagedProductsModel : public Base {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && rows_.canFetchMore(); }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        std::vector<Product> page = rows_.readMore();
        if (page.empty()) return;
        const int first = rows_.size();
        this->beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
        rows_.append(std::move(page));
        this->endInsertRows();
    }

protected:
    PagedProductsModel(int pageSize, QObject* parent) : Base(parent), rows_(pageSize) {}

    PagedProducts rows_;
};

}  // namespace kavro
