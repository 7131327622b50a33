/*
 * Serves the goods listing to Qt views: the paged base class supplies the rows, and this class
 * picks the column set from the rights, answers display, style and custom roles for each cell, and
 * keeps the set of ticked product ids. show rebuilds columns and rows inside one model reset but
 * leaves the ticks alone, so an id stays ticked across refreshes until it is cleared or
 * deselected. Each change to the ticks repaints the check state of every row and emits
 * selectionChanged once, and only when the set really changed.
 */
#include "ui/features/products/product_table_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/products/product_row_menu.h"

namespace kavro {

namespace {

const QColor kLowStock(0xD9, 0x77, 0x06);

// Empty text becomes a dash, so an empty cell reads as 'none' rather than as missing data.
QString orDash(const std::string& text) { return text.empty() ? QStringLiteral("—") : QString::fromStdString(text); }

// A minimum of zero or less means no threshold is set; with a minimum of 5, a stock of 5 is low
// and a stock of 6 is not.
bool lowStock(const Product& product) { return product.minStock() > 0 && product.stock() <= product.minStock(); }

QString stockText(const Product& product) { return quantityWithUnit(product.stock(), product.unit()); }

}  // namespace

// Hands the base class the page size of 120 rows per read.
ProductTableModel::ProductTableModel(QObject* parent) : PagedProductsModel(pageSize, parent) {}

// The column order is fixed: check (only when the employee may select), name, category, code,
// price, cost (only with cost rights), stock, menu. For example, print rights without cost rights
// give 7 columns, with the check column at 0 and the menu column at 6.
void ProductTableModel::show(const ProductRights& rights, bool archived, ProductPage first, PageReader more) {
    beginResetModel();
    rights_ = rights;
    archived_ = archived;
    columns_.clear();
    if (rights.canSelect()) columns_.push_back(Column::check);
    columns_.insert(columns_.end(), {Column::name, Column::category, Column::code, Column::price});
    if (rights.canSeeCosts) columns_.push_back(Column::cost);
    columns_.insert(columns_.end(), {Column::stock, Column::menu});
    // The rows change inside the same reset as the columns, so no view ever sees new columns over
    // old rows.
    rows_.reset(std::move(first), std::move(more));
    endResetModel();
}

// A linear search over at most eight columns.
int ProductTableModel::columnOf(Column kind) const {
    const auto found = std::find(columns_.begin(), columns_.end(), kind);
    return found == columns_.end() ? -1 : static_cast<int>(found - columns_.begin());
}

void ProductTableModel::setSelected(std::int64_t id, bool on) {
    // insert reports true only for a new id and erase counts only an id that was present, so
    // ticking an already ticked product emits nothing.
    const bool changed = on ? selected_.insert(id).second : selected_.erase(id) > 0;
    if (!changed) return;
    repaintChecks();
    emit selectionChanged();
}

void ProductTableModel::toggleSelected(int row) {
    const std::int64_t id = productAt(row).id();
    setSelected(id, !isSelected(id));
}

void ProductTableModel::clearSelection() {
    // An empty set returns early, so clearing twice sends no second signal.
    if (selected_.empty()) return;
    selected_.clear();
    repaintChecks();
    emit selectionChanged();
}

void ProductTableModel::deselect(const std::vector<std::int64_t>& ids) {
    std::size_t removed = 0;
    // erase returns 0 or 1 for each id, so ids that were never ticked add nothing, and the signal
    // is sent once for the whole list.
    for (std::int64_t id : ids) removed += selected_.erase(id);
    if (removed == 0) return;
    repaintChecks();
    emit selectionChanged();
}

std::vector<Product> ProductTableModel::selectedProducts() const {
    std::vector<Product> products;
    // Saves walking every row read so far when nothing is ticked.
    if (selected_.empty()) return products;
    // Only rows already read are walked, so a ticked id whose row has not been read yet is left
    // out of the result.
    for (int row = 0; row < rows_.size(); ++row) {
        if (isSelected(rows_.at(row).id())) products.push_back(rows_.at(row));
    }
    return products;
}

void ProductTableModel::repaintChecks() {
    if (rows_.size() == 0) return;
    // One signal spans every row and column, but only for the check state role, so views repaint
    // ticks without re-reading text. The empty guard avoids building an index at row -1.
    emit dataChanged(index(0, 0), index(rows_.size() - 1, columnCount() - 1), {Qt::CheckStateRole});
}

int ProductTableModel::columnCount(const QModelIndex& parent) const {
    // A table has no children, so any valid parent has no columns.
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    // Checked before productAt and columnKind, because both index straight into their vectors.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Product& product = productAt(index.row());
    const Column column = columnKind(index.column());
    switch (role) {
        // The custom roles below are answered the same way for any column of the row, so a caller
        // may ask them of any cell.
        case lowStockRole:
            return lowStock(product);
        case subtitleRole:
            return (product.category().empty() ? QStringLiteral("Без категории")
                                               : QString::fromStdString(product.category())) +
                   QStringLiteral(" · ") + quantityWithUnit(product.stock(), product.unit());
        case priceTextRole:
            return money(product.price());
        case hasMenuRole:
            // This depends only on the rights and on which list is shown, never on the product, so
            // every row of one listing gives the same answer.
            return !productRowMenu(rights_, archived_).empty();
        case Qt::CheckStateRole:
            // When selecting is allowed, show puts the check column at index 0, so both tests pick
            // the same cell. Every other cell gets no check state, so no tick box is drawn there.
            if (column == Column::check || (index.column() == 0 && rights_.canSelect())) {
                return isSelected(product.id()) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Money and stock line up on the right, so digits stack by place value.
            if (column == Column::price || column == Column::cost || column == Column::stock) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            // The name is always demi-bold, while the stock is bold only when low.
            if (column == Column::name || (column == Column::stock && lowStock(product))) {
                QFont font;
                font.setWeight(column == Column::name ? QFont::DemiBold : QFont::Bold);
                return font;
            }
            return {};
        case Qt::ForegroundRole:
            if (column == Column::stock && lowStock(product)) return kLowStock;
            return {};
        case Qt::ToolTipRole:
            if (column == Column::name) return plainToolTip(QString::fromStdString(product.name()));
            return {};
        // Only the display role falls through to the column switch below; every other role was
        // answered above.
        case Qt::DisplayRole:
            break;
        default:
            return {};
    }
    switch (column) {
        case Column::name:
            return QString::fromStdString(product.name());
        case Column::category:
            return orDash(product.category());
        case Column::code:
            return orDash(product.barcode());
        case Column::price:
            return money(product.price());
        case Column::cost:
            return moneyText(product.costMoney());
        case Column::stock:
            return stockText(product);
        // The check and menu columns show no text: one is drawn from the check state and the other
        // by the menu delegate.
        case Column::check:
        case Column::menu:
            return {};
    }
    // Reached only if a column value outside the enum turns up.
    return {};
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the column list get nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Column column = columnKind(section);
    if (role == Qt::TextAlignmentRole) {
        const bool numeric = column == Column::price || column == Column::cost || column == Column::stock;
        // Header alignment matches the cells below, so each title sits over its figures.
        return QVariant::fromValue((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
        case Column::name:
            return QStringLiteral("Товар");
        case Column::category:
            return QStringLiteral("Категория");
        case Column::code:
            return QStringLiteral("Код / QR");
        case Column::price:
            return QStringLiteral("Цена");
        case Column::cost:
            return QStringLiteral("Закупка");
        case Column::stock:
            return QStringLiteral("Остаток");
        case Column::check:
        case Column::menu:
            return QString();
    }
    return {};
}

Qt::ItemFlags ProductTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Only the check column can be ticked by the view. With the table set to no selection, the
    // code column's selectable flag has no effect there.
    if (columnKind(index.column()) == Column::check) flags |= Qt::ItemIsUserCheckable;
    if (columnKind(index.column()) == Column::code) flags |= Qt::ItemIsSelectable;
    return flags;
}

bool ProductTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Refused without select rights even though the check column is absent then, so no other path
    // can tick a row.
    if (!index.isValid() || role != Qt::CheckStateRole || !rights_.canSelect()) return false;
    // Any state other than Checked, partial included, unticks the product. true is returned even
    // when the tick did not change.
    setSelected(productAt(index.row()).id(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

}  // namespace kavro
