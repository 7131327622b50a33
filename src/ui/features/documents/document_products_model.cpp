/*
 * Adapts the paged product search to the dialog's list view, showing each product as its name plus
 * stock with unit.
 */
#include "ui/features/documents/document_products_model.h"

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

DocumentProductsModel::DocumentProductsModel(Reader reader, QObject* parent)
    : SearchedProductsModel(pageSize, std::move(reader), parent) {}

int DocumentProductsModel::rowOf(std::int64_t productId) const {
    // A linear scan over the rows loaded so far, so a product on a page not yet read returns -1.
    for (int row = 0; row < rowCount(); ++row) {
        if (productAt(row).id() == productId) return row;
    }
    return -1;
}

QVariant DocumentProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = productAt(index.row());
    // The tooltip carries the same text as the display, passed through plainToolTip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = QString::fromStdString(product.name()) + QStringLiteral(" · ") +
                             quantityWithUnit(product.stock(), product.unit());
        return role == Qt::ToolTipRole ? plainToolTip(text) : text;
    }
    return {};
}

}  // namespace kavro
