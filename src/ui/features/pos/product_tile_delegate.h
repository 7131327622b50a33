#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Paints one goods tile of the till's grid: the name in bold on up to two lines, the price in
// the primary colour and the stock, in the error colour and on a greyed tile when none is left.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Half the gap between tiles, left free on every side of a grid cell.
    static constexpr int halfGap = 5;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
