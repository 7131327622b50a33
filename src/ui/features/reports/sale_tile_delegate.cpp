/*
 * Paints each sales-history row as a fixed-height tile, and turns mouse releases and tooltip
 * requests over its buttons into per-row signals. Painting and event handling both take their
 * geometry from drawnTile and the static printButton and returnButton helpers, so a button reacts
 * exactly where it is drawn. The model's returnedRole and canReturnRole decide whether the tile is
 * styled as returned and whether a return button exists. The print button is present on every
 * tile.
 */
#include "ui/features/reports/sale_tile_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/features/reports/sales_history_model.h"

namespace kavro {

namespace {

constexpr int buttonSize = 36;
constexpr int markSize = 40;

QColor returnRed() { return QColor(0xB4, 0x23, 0x18); }

const QString printTip = QStringLiteral("Печать товарного чека");
const QString returnTip = QStringLiteral("Оформить возврат");

// The tile as the list draws it. The list paints a tile no wider than its viewport but hands
// events the tile's full rect, which is wider while a tile is wider than the viewport: buttons
// placed from the wider rect answered a button's width off their icons. Drawing and clicks both
// place everything from this rect.
QRect drawnTile(const QStyleOptionViewItem& option) {
    QRect tile = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        // Clips the right edge to the viewport's last pixel column. For example, a tile whose
        // right edge is 1199 in an 800-wide viewport ends at 799, so its print button then starts
        // at 755 instead of 1155.
        tile.setRight(std::min(tile.right(), view->viewport()->width() - 1));
    }
    return tile;
}

}  // namespace

SaleTileDelegate::SaleTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect SaleTileDelegate::printButton(const QRect& rect) {
    // A 36-pixel square, 8 px in from the tile's right edge and centred vertically. For a tile
    // spanning x 0..799 whose centre y is 30, it gives QRect(755, 12, 36, 36).
    return QRect(rect.right() - 8 - buttonSize, rect.center().y() - buttonSize / 2, buttonSize, buttonSize);
}

// The return button sits just left of the print button with a 4 px gap, 40 px further left.
// Continuing that example, it starts at x 715.
QRect SaleTileDelegate::returnButton(const QRect& rect) { return printButton(rect).translated(-buttonSize - 4, 0); }

QSize SaleTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: the list gives a tile its viewport's width. The option's width is the
    // list's at its first layout, which a tile kept as the window was made narrower.
    return QSize(0, tileHeight);
}

void SaleTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = drawnTile(option);
    const bool returned = index.data(SalesHistoryModel::returnedRole).toBool();
    const bool canReturn = index.data(SalesHistoryModel::canReturnRole).toBool();

    // The leading mark.
    const QRect mark(rect.left() + 8, rect.center().y() - markSize / 2, markSize, markSize);
    QColor markBack = AppTheme::primaryContainer();
    QColor markFore = AppTheme::onPrimaryContainer();
    if (returned) {
        markFore = returnRed();
        markBack = returnRed();
        // A returned sale swaps the theme's container colours for red: full red for the icon and
        // red at 12 % opacity for the circle.
        markBack.setAlphaF(0.12f);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(markBack);
    painter->drawEllipse(mark);
    const QIcon icon = AppIcons::icon(returned ? AppIcons::Kind::undo : AppIcons::Kind::receipt, markFore);
    icon.paint(painter, mark.adjusted(9, 9, -9, -9));

    // The texts, clear of the buttons.
    const int textLeft = mark.right() + 12;
    // The texts end 8 px before the leftmost button drawn. Without a return button they gain that
    // button's 40 px.
    const int textRight = (canReturn ? returnButton(rect) : printButton(rect)).left() - 8;
    QFont titleFont = option.font;
    titleFont.setBold(true);
    titleFont.setStrikeOut(returned);
    painter->setFont(titleFont);
    painter->setPen(AppTheme::onSurface());
    // The title fills the upper half bottom-aligned and the subtitle fills the lower half
    // top-aligned, so both sit close to the middle. With tileHeight 60, each rect is 20 px high.
    const QRect titleRect(textLeft, rect.top() + 10, textRight - textLeft, rect.height() / 2 - 10);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignBottom,
                      QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
    painter->setFont(option.font);
    painter->setPen(AppTheme::onSurfaceVariant());
    const QRect subtitleRect(textLeft, rect.center().y() + 2, textRight - textLeft, rect.height() / 2 - 10);
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop,
                      option.fontMetrics.elidedText(index.data(SalesHistoryModel::subtitleRole).toString(),
                                                    Qt::ElideRight, subtitleRect.width()));

    // The buttons.
    AppIcons::icon(AppIcons::Kind::printer, AppTheme::onSurfaceVariant())
        .paint(painter, printButton(rect).adjusted(7, 7, -7, -7));
    if (canReturn) {
        AppIcons::icon(AppIcons::Kind::undo, AppTheme::onSurfaceVariant())
            .paint(painter, returnButton(rect).adjusted(7, 7, -7, -7));
    }
    painter->setPen(AppTheme::cardOutline());
    // A one-pixel outline line along the bottom edge separates this tile from the next.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

bool SaleTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // Only a mouse release is taken over. Every other event, and any release outside the buttons,
    // goes to the base class. Returning true marks the click as handled.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QRect tile = drawnTile(option);
        if (printButton(tile).contains(at)) {
            emit printRequested(index.row());
            return true;
        }
        // The return area counts only while canReturnRole is true, matching paint. A click where
        // no return button is drawn therefore falls through.
        if (index.data(SalesHistoryModel::canReturnRole).toBool() && returnButton(tile).contains(at)) {
            emit returnRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SaleTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    // Tooltips use the same rects and the same canReturnRole check as clicks, so a hint appears
    // only over a button that is drawn.
    if (event->type() == QEvent::ToolTip) {
        const QRect tile = drawnTile(option);
        if (printButton(tile).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), printTip, view);
            return true;
        }
        if (index.data(SalesHistoryModel::canReturnRole).toBool() && returnButton(tile).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), returnTip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace kavro
