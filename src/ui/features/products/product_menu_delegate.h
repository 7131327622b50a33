#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Draws the row menu's button in the table's last column, for rows whose menu has items; the
// table opens the menu on a click, so no row owns a widget.
class ProductMenuDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
