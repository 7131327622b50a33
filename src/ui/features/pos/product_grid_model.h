#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <string>

#include "domain/models/product.h"
#include "ui/view_models/paged_products_model.h"

namespace kavro {

// The goods of the till's grid for one search text, read off the UI thread a page at a time as
// the view scrolls, so a catalogue of any size costs one page to show and typing never waits.
class ProductGridModel : public SearchedProductsModel<QAbstractListModel> {
    Q_OBJECT
public:
    enum Role { priceRole = Qt::UserRole + 1, stockRole, availableRole };

    static constexpr int pageSize = 120;

    explicit ProductGridModel(Reader reader, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace kavro
