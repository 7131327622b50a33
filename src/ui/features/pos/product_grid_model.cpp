#include "ui/features/pos/product_grid_model.h"

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ProductGridModel::ProductGridModel(PageSource source, QObject* parent)
    : PagedProductsModel(pageSize, parent), source_(std::move(source)) {}

void ProductGridModel::setSearch(const std::string& text) {
    // Read before the reset: a refused read leaves the grid as it was.
    ProductPage page = source_(text, 0, pageSize);
    beginResetModel();
    search_ = text;
    rows_.reset(std::move(page),
                [source = source_, text](std::int64_t offset, int limit) { return source(text, offset, limit); });
    endResetModel();
}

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
            return quantity(product.stock()) + QLatin1Char(' ') + QString::fromStdString(product.unit());
        case availableRole:
            return product.stock() > 0;
        default:
            return {};
    }
}

}  // namespace kavro
