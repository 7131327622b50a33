#include "ui/features/reports/sale_tile_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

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

}  // namespace

SaleTileDelegate::SaleTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect SaleTileDelegate::printButton(const QRect& rect) {
    return QRect(rect.right() - 8 - buttonSize, rect.center().y() - buttonSize / 2, buttonSize, buttonSize);
}

QRect SaleTileDelegate::returnButton(const QRect& rect) { return printButton(rect).translated(-buttonSize - 4, 0); }

QSize SaleTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), tileHeight);
}

void SaleTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const bool returned = index.data(SalesHistoryModel::returnedRole).toBool();
    const bool canReturn = index.data(SalesHistoryModel::canReturnRole).toBool();

    // The leading mark.
    const QRect mark(rect.left() + 8, rect.center().y() - markSize / 2, markSize, markSize);
    QColor markBack = AppTheme::primaryContainer();
    QColor markFore = AppTheme::onPrimaryContainer();
    if (returned) {
        markFore = returnRed();
        markBack = returnRed();
        markBack.setAlphaF(0.12f);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(markBack);
    painter->drawEllipse(mark);
    const QIcon icon = AppIcons::icon(returned ? AppIcons::Kind::undo : AppIcons::Kind::receipt, markFore);
    icon.paint(painter, mark.adjusted(9, 9, -9, -9));

    // The texts, clear of the buttons.
    const int textLeft = mark.right() + 12;
    const int textRight = (canReturn ? returnButton(rect) : printButton(rect)).left() - 8;
    QFont titleFont = option.font;
    titleFont.setBold(true);
    titleFont.setStrikeOut(returned);
    painter->setFont(titleFont);
    painter->setPen(AppTheme::onSurface());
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
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

bool SaleTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (printButton(option.rect).contains(at)) {
            emit printRequested(index.row());
            return true;
        }
        if (index.data(SalesHistoryModel::canReturnRole).toBool() && returnButton(option.rect).contains(at)) {
            emit returnRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SaleTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        if (printButton(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), printTip, view);
            return true;
        }
        if (index.data(SalesHistoryModel::canReturnRole).toBool() && returnButton(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), returnTip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace kavro
