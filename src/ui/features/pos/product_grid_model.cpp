#include "ui/features/pos/product_grid_model.h"

#include "ui/core/formatters/formatters.h"

namespace kavro {

ProductGridModel::ProductGridModel(PageSource source, QObject* parent)
    : QAbstractListModel(parent), source_(std::move(source)) {}

void ProductGridModel::setSearch(const std::string& text) {
    // Read before the reset: a refused read leaves the grid as it was.
    ProductPage page = source_(text, 0, pageSize);
    beginResetModel();
    search_ = text;
    total_ = page.total;
    rows_ = std::move(page.rows);
    endResetModel();
}

int ProductGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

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
    return !parent.isValid() && static_cast<std::int64_t>(rows_.size()) < total_;
}

void ProductGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    ProductPage page = source_(search_, static_cast<std::int64_t>(rows_.size()), pageSize);
    if (page.rows.empty()) {
        // The catalogue shrank under the listing: stop asking for more.
        total_ = static_cast<std::int64_t>(rows_.size());
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(page.rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.rows.begin()), std::make_move_iterator(page.rows.end()));
    endInsertRows();
}

}  // namespace kavro
