#include "ui/features/pos/product_grid_model.h"

#include "ui/core/formatters/formatters.h"

namespace kavro {

ProductGridModel::ProductGridModel(PageSource source, QObject* parent)
    : QAbstractListModel(parent), source_(std::move(source)), rows_(pageSize) {}

void ProductGridModel::setSearch(const std::string& text) {
    // Read before the reset: a refused read leaves the grid as it was.
    ProductPage page = source_(text, 0, pageSize);
    beginResetModel();
    search_ = text;
    rows_.reset(std::move(page),
                [source = source_, text](std::int64_t offset, int limit) { return source(text, offset, limit); });
    endResetModel();
}

int ProductGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdString(product.name());
    case priceRole: return money(product.price());
    case stockRole: return quantity(product.stock()) + QLatin1Char(' ') + QString::fromStdString(product.unit());
    case availableRole: return product.stock() > 0;
    default: return {};
    }
}

bool ProductGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && rows_.canFetchMore();
}

void ProductGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<Product> page = rows_.readMore();
    if (page.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.append(std::move(page));
    endInsertRows();
}

}  // namespace kavro
