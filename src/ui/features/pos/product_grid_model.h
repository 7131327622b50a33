#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/product.h"
#include "ui/view_models/paged_products_model.h"

namespace kavro {

// The goods of the till's grid for one search text, read a page at a time as the view scrolls,
// so a catalogue of any size costs one page to show.
class ProductGridModel : public PagedProductsModel<QAbstractListModel> {
    Q_OBJECT
public:
    enum Role { priceRole = Qt::UserRole + 1, stockRole, availableRole };
    // A page of the listing for the text, from the offset, at most the limit.
    using PageSource = std::function<ProductPage(const std::string& text, std::int64_t offset, int limit)>;

    static constexpr int pageSize = 120;

    explicit ProductGridModel(PageSource source, QObject* parent = nullptr);

    // Starts the listing afresh for the text (also to show new stock) with its first page.
    void setSearch(const std::string& text);
    const std::string& search() const { return search_; }
    // The number of goods the listing holds, loaded or not.
    std::int64_t total() const { return rows_.total(); }
    const Product& productAt(int row) const { return rows_.at(row); }

    QVariant data(const QModelIndex& index, int role) const override;

private:
    PageSource source_;
    std::string search_;
};

}  // namespace kavro
