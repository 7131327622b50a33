#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string>

#include "ui/view_models/paged_products_model.h"

namespace kavro {

// The active goods matching the document dialog's search, read a page at a time as its list
// scrolls, each shown as "name · stock unit".
class DocumentProductsModel : public PagedProductsModel<QAbstractListModel> {
    Q_OBJECT
public:
    using PageSource = std::function<ProductPage(const std::string& text, std::int64_t offset, int limit)>;

    static constexpr int pageSize = 50;

    explicit DocumentProductsModel(PageSource source, QObject* parent = nullptr);

    void setSearch(const std::string& text);
    std::int64_t total() const { return rows_.total(); }
    const Product& productAt(int row) const { return rows_.at(row); }

    QVariant data(const QModelIndex& index, int role) const override;

private:
    PageSource source_;
};

}  // namespace kavro
