/*
 * Paints the row menu's icon centred in its cell, only for rows the model marks as having a menu.
 */
#include "ui/features/products/product_menu_delegate.h"

#include <QPainter>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/features/products/product_table_model.h"

namespace kavro {

void ProductMenuDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // An invalid index gives the style the cell's state and background but no data, so no text or
    // tick is drawn under the icon.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    if (!index.data(ProductTableModel::hasMenuRole).toBool()) return;
    // Built once on first paint and shared by every row, at 20 by 20 logical pixels.
    static const QPixmap icon = AppIcons::icon(AppIcons::Kind::moreVert, AppTheme::onSurfaceVariant()).pixmap(20, 20);
    // A rectangle of the icon's size at the origin; moving it by the difference of the two centres
    // centres it in the cell.
    const QRect place(QPoint(), icon.deviceIndependentSize().toSize());
    painter->drawPixmap(place.translated(option.rect.center() - place.center()), icon);
}

QSize ProductMenuDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {44, 40}; }

}  // namespace kavro
