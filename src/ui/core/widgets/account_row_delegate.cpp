/*
 * Paints each partner row as a rounded card in the view's item rectangle and reports a fixed
 * height for it. The name comes from Qt::DisplayRole and the subtitle, amount, alert flag and
 * warning from the delegate's own roles. The right column is sized first from the amount and the
 * warning, and the left column takes what is left. The painter's state is saved and restored
 * around all the drawing, so the pen, font and hints set here do not carry over to the view.
 */
#include "ui/core/widgets/account_row_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/core/theme/app_theme.h"

namespace kavro {

void AccountRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Taking 4 pixels off the top and bottom leaves an 8-pixel gap between neighbouring cards, so
    // with rowHeight at 68 each card is 60 pixels high.
    const QRect card = option.rect.adjusted(0, 4, 0, -4);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillPath(shape, hovered ? AppTheme::surfaceContainer() : AppTheme::surface());
    // A focused row draws its outline in the focus ring colour instead of the card outline, so
    // keyboard navigation shows even without hover.
    painter->setPen(QPen(option.state & QStyle::State_HasFocus ? AppTheme::focusRing() : AppTheme::cardOutline(), 1));
    painter->drawPath(shape);

    const QRect inner = card.adjusted(16, 8, -16, -8);
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    const QString amount = index.data(amountRole).toString();
    const bool alert = index.data(alertRole).toBool();
    const QString warning = index.data(warningRole).toString();
    // Only a non-empty warning moves the amount to the upper half with the warning below it;
    // alertRole changes nothing but the amount's colour.
    const bool overLimit = !warning.isEmpty();
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    // The amount and the warning under it take what they need; the name and terms give way.
    const int amountWidth =
        std::max(QFontMetrics(bold).horizontalAdvance(amount), QFontMetrics(small).horizontalAdvance(warning)) + 8;

    // For example, an inner width of 400 and an amountWidth of 90 leave 400 - 90 - 12 = 298
    // pixels, and the name and subtitle are elided to that.
    const QRect left(inner.left(), inner.top(), inner.width() - amountWidth - 12, inner.height());
    const QString subtitle = index.data(subtitleRole).toString();
    painter->setPen(AppTheme::onSurface());
    painter->setFont(bold);
    // Without a subtitle the name fills the whole height and is centred; with one it takes the
    // upper half and sits on its bottom edge.
    const QRect nameRect(left.left(), left.top(), left.width(), subtitle.isEmpty() ? left.height() : left.height() / 2);
    painter->drawText(nameRect, Qt::AlignLeft | (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                      QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
    if (!subtitle.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(AppTheme::onSurfaceVariant());
        const QRect subRect(left.left(), left.top() + left.height() / 2 + 2, left.width(), left.height() / 2 - 2);
        painter->drawText(subRect, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(option.font).elidedText(subtitle, Qt::ElideRight, subRect.width()));
    }

    const QRect right(inner.right() - amountWidth, inner.top(), amountWidth, inner.height());
    painter->setFont(bold);
    painter->setPen(alert ? AppTheme::error() : AppTheme::onSurface());
    painter->drawText(right.adjusted(0, 0, 0, overLimit ? -right.height() / 2 : 0),
                      Qt::AlignRight | (overLimit ? Qt::AlignBottom : Qt::AlignVCenter), amount);
    if (overLimit) {
        painter->setFont(small);
        painter->setPen(AppTheme::error());
        painter->drawText(right.adjusted(0, right.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop, warning);
    }
    painter->restore();
}

QSize AccountRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // As wide as the view makes it: a width taken from the view once would be kept by its uniform
    // rows and carry the amounts out of sight when the window narrows.
    return {1, rowHeight};
}

}  // namespace kavro
