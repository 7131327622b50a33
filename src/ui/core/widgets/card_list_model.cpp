/*
 * A paged list model and the delegate that draws its rows as cards. The model stores no cards:
 * reset gives it a row count and a callback, and data calls that callback for each row and role it
 * is asked for. rowCount grows by pageSize rows each time the view calls fetchMore as it scrolls.
 * The delegate reads the roles back out of each index and lays out the icon, texts, value and menu
 * mark inside a rounded card.
 */
#include "ui/core/widgets/card_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/core/theme/app_theme.h"

namespace kavro {

void CardListModel::reset(int total, LookAt lookAt) {
    // The callback is swapped between beginResetModel and endResetModel, so a view has dropped its
    // old rows before the new callback answers for any row.
    beginResetModel();
    total_ = total;
    // Only the first page is announced at first: reset(250, f) shows 100 rows, while reset(30, f)
    // shows all 30 at once.
    loaded_ = std::min(total, pageSize);
    lookAt_ = std::move(lookAt);
    endResetModel();
}

void CardListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // With a total of 250, the two calls after reset add rows 100–199 and then 200–249. After that
    // canFetchMore is false, and any further call returns at once.
    const int more = std::min(pageSize, total_ - loaded_);
    beginInsertRows({}, loaded_, loaded_ + more - 1);
    loaded_ += more;
    endInsertRows();
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= loaded_) return {};
    // The callback builds a whole CardLook on every call to data, so it runs once for each role
    // the delegate reads. It must answer for any row below loaded_.
    const CardLook look = lookAt_(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return look.title;
        case subtitleRole:
            return look.subtitle;
        case valueRole:
            return look.value;
        case noteRole:
            return look.note;
        case circledRole:
            return look.circled;
        case menuRole:
            return look.menu;
        case iconColourRole:
            return look.iconColour;
        case Qt::ToolTipRole:
            return look.menu ? QStringLiteral("Действия") : QVariant();
        case Qt::DecorationRole:
            // A card without an icon returns an empty variant. The delegate reads this as a null
            // icon and does not indent the texts.
            if (look.icon) return AppIcons::icon(*look.icon, look.iconColour);
            return {};
        default:
            return {};
    }
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The extra pixel taken off the right and the half-pixel inset of the path keep the 1-pixel
    // antialiased outline inside the item rectangle.
    const QRect card = option.rect.adjusted(0, 4, -1, -4);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(outline, (option.state & QStyle::State_MouseOver) ? AppTheme::surface() : QColor(Qt::white));
    painter->setPen(AppTheme::cardOutline());
    painter->drawPath(outline);

    // inner shrinks from the left for the icon and from the right for the menu mark; the texts and
    // the value share what remains.
    QRect inner = card.adjusted(16, 8, -16, -8);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        if (index.data(CardListModel::circledRole).toBool()) {
            // The circle is 40 pixels across, centred on the row, with the icon drawn 24 pixels
            // wide inside it, and the texts start 12 pixels past it (52 in all). An uncircled icon
            // is 24 wide with the same 12-pixel gap (36).
            const QRect circle(inner.left(), inner.center().y() - 20, 40, 40);
            QColor faint = index.data(CardListModel::iconColourRole).value<QColor>();
            // The icon's own colour at 13% opacity tints the circle, so each card's circle matches
            // its icon.
            faint.setAlphaF(0.13F);
            painter->setPen(Qt::NoPen);
            painter->setBrush(faint);
            painter->drawEllipse(circle);
            icon.paint(painter, circle.adjusted(8, 8, -8, -8));
            inner.setLeft(inner.left() + 52);
        } else {
            icon.paint(painter, QRect(inner.left(), inner.center().y() - 12, 24, 24));
            inner.setLeft(inner.left() + 36);
        }
    }
    if (index.data(CardListModel::menuRole).toBool()) {
        AppIcons::icon(AppIcons::Kind::moreVert, AppTheme::onSurfaceVariant())
            .paint(painter, QRect(inner.right() - 20, inner.center().y() - 10, 20, 20));
        inner.setRight(inner.right() - 32);
    }
    QFont bold = option.font;
    bold.setBold(true);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics plainMetrics(option.font);

    const QString value = index.data(CardListModel::valueRole).toString();
    const QString note = index.data(CardListModel::noteRole).toString();
    // The value column is as wide as the wider of the value and its note, plus 12; the title and
    // subtitle are elided into whatever width is left.
    const int valueWidth =
        std::max(boldMetrics.horizontalAdvance(value), QFontMetrics(small).horizontalAdvance(note)) + 12;
    const QRect values(inner.right() - valueWidth, inner.top(), valueWidth, inner.height());
    const QRect texts(inner.left(), inner.top(), inner.width() - valueWidth, inner.height());

    const int half = inner.height() / 2;
    painter->setPen(AppTheme::onSurface());
    painter->setFont(bold);
    painter->drawText(QRect(texts.left(), texts.top(), texts.width(), half), Qt::AlignLeft | Qt::AlignBottom,
                      boldMetrics.elidedText(index.data().toString(), Qt::ElideRight, texts.width()));
    // Without a note the value is centred over the full height; with one it sits on the midline
    // and the note goes below it.
    painter->drawText(QRect(values.left(), values.top(), values.width(), note.isEmpty() ? inner.height() : half),
                      Qt::AlignRight | (note.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom), value);
    painter->setFont(option.font);
    painter->setPen(AppTheme::onSurfaceVariant());
    painter->drawText(
        QRect(texts.left(), texts.top() + half + 2, texts.width(), half), Qt::AlignLeft | Qt::AlignTop,
        plainMetrics.elidedText(index.data(CardListModel::subtitleRole).toString(), Qt::ElideRight, texts.width()));
    if (!note.isEmpty()) {
        painter->setFont(small);
        painter->drawText(QRect(values.left(), values.top() + half + 2, values.width(), half),
                          Qt::AlignRight | Qt::AlignTop, note);
    }
    painter->restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // As wide as the view makes it: the card never asks for a sideways scroll.
    return {1, rowHeight};
}

}  // namespace kavro
