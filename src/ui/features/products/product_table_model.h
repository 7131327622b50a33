#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <set>
#include <vector>

#include "ui/features/products/product_rights.h"
#include "ui/view_models/paged_products_model.h"

namespace kavro {

// The goods page's listing, read a page at a time as its views scroll, with the columns the
// employee's rights allow and the ticked products. The table and the cards both show it, so a
// selection made in one is the selection of the other.
class ProductTableModel : public PagedProductsModel<QAbstractTableModel> {
    Q_OBJECT
public:
    enum class Column { check, name, category, code, price, cost, stock, menu };
    enum Role { lowStockRole = Qt::UserRole + 1, subtitleRole, priceTextRole, hasMenuRole };

    static constexpr int pageSize = 120;

    explicit ProductTableModel(QObject* parent = nullptr);

    // Shows a listing afresh: its first page, already read, and where the rest comes from.
    void show(const ProductRights& rights, bool archived, ProductPage first, PageReader more);
    const ProductRights& rights() const { return rights_; }
    bool archived() const { return archived_; }
    std::int64_t total() const { return rows_.total(); }
    const Product& productAt(int row) const { return rows_.at(row); }
    Column columnKind(int column) const { return columns_.at(static_cast<std::size_t>(column)); }
    // The column's place, or -1 when the rights leave it out.
    int columnOf(Column kind) const;

    bool isSelected(std::int64_t id) const { return selected_.contains(id); }
    void setSelected(std::int64_t id, bool on);
    void toggleSelected(int row);
    void clearSelection();
    void deselect(const std::vector<std::int64_t>& ids);
    // The ticked products among those read so far, in the listing's order.
    std::vector<Product> selectedProducts() const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void selectionChanged();

private:
    void repaintChecks();

    ProductRights rights_;
    bool archived_ = false;
    std::vector<Column> columns_;
    std::set<std::int64_t> selected_;
};

}  // namespace kavro
