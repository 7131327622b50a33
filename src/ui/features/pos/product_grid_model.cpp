/*
 * Turns each product of the searched, paged listing into the grid's cell data: its name for
 * display and tooltip, its price and stock as formatted text, and whether any stock is left.
 */
#include "ui/features/pos/product_grid_model.h"

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ProductGridModel::ProductGridModel(Reader reader, QObject* parent)
    : SearchedProductsModel(pageSize, std::move(reader), parent) {}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = productAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(product.name());
        case Qt::ToolTipRole:
            return plainToolTip(QString::fromStdString(product.name()));
        case priceRole:
            return money(product.price());
        case stockRole:
            return quantityWithUnit(product.stock(), product.unit());
        case availableRole:
            // Stock above zero lets the view choose the tile; zero or below greys it and blocks
            // the choice.
            return product.stock() > 0;
        default:
            return {};
    }
}

}  // namespace kavro
