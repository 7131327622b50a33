#pragma once

#include <QAbstractListModel>
#include <string>

#include "ui/view_models/paged_products_model.h"

namespace kavro {

// The active goods matching the document dialog's search, read off the UI thread a page at a
// time as its list scrolls, each shown as "name · stock unit".
class DocumentProductsModel : public SearchedProductsModel<QAbstractListModel> {
    Q_OBJECT
public:
    static constexpr int pageSize = 50;

    explicit DocumentProductsModel(Reader reader, QObject* parent = nullptr);

    // The row of the product among those read so far, or -1.
    int rowOf(std::int64_t productId) const;

    QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace kavro
