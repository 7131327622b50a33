#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Draws a supplier's row as a card: the name and its terms at the left, the account at the right.
class SupplierDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 68;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
