/*
 * Shows the product model as a list of painted cards and turns clicks on a card into selection
 * toggles, menu requests or open requests. The delegate paints each card from the model's roles
 * and from the name column. checkArea and menuArea give the same rectangles to the painter and to
 * mouseReleaseEvent, so what is drawn and what is hit stay in line. Whether a tick box or an icon
 * is drawn, and whether a click in front toggles selection, both follow the model's rights.
 */
#include "ui/features/products/product_card_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/features/products/product_table_model.h"

namespace kavro {

namespace {

const QColor kAmber(0xD9, 0x77, 0x06);
const QColor kLightAmber(0xFE, 0xF3, 0xC7);

// A row's rectangle includes the gap, and half of it is cut from the top and half from the bottom:
// a row of 80 with gap 8 gives a card of 72 with 4 above and 4 below.
QRect inner(const QRect& card) { return card.adjusted(0, ProductCardView::gap / 2, 0, -ProductCardView::gap / 2); }

// One card; everything is painted, no widget per product.
class ProductCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cast relies on the view's model being a ProductTableModel, which the constructor
        // sets.
        const auto& model = static_cast<const ProductTableModel&>(*index.model());
        const QRect card = inner(option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Inset by half a pixel so the antialiased outline falls on whole pixels inside the card.
        outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::cardRadius, AppTheme::cardRadius);
        // Mouse tracking in the view lets the hover state reach this point, giving the hovered
        // card the surface colour.
        painter->fillPath(outline, option.state & QStyle::State_MouseOver ? AppTheme::surface() : QColor(Qt::white));
        painter->setPen(AppTheme::cardOutline());
        painter->drawPath(outline);

        const QRect front = ProductCardView::checkArea(option.rect);
        const bool low = index.data(ProductTableModel::lowStockRole).toBool();
        // With the right to select, a tick box shows CheckStateRole; without it, the circle and
        // its box icon turn amber when lowStockRole is set.
        if (model.rights().canSelect()) {
            QStyleOptionButton box;
            box.rect = QRect(0, 0, 20, 20);
            box.rect.moveCenter(front.center());
            box.state = QStyle::State_Enabled |
                        (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            const QWidget* widget = option.widget;
            (widget != nullptr ? widget->style() : QApplication::style())
                ->drawControl(QStyle::CE_CheckBox, &box, painter, widget);
        } else {
            QRect circle(0, 0, 40, 40);
            circle.moveCenter(front.center());
            painter->setPen(Qt::NoPen);
            painter->setBrush(low ? kLightAmber : AppTheme::primaryContainer());
            painter->drawEllipse(circle);
            const QIcon icon = AppIcons::icon(AppIcons::Kind::box, low ? kAmber : AppTheme::primary());
            icon.paint(painter, circle.adjusted(10, 10, -10, -10));
        }

        const QRect menu = ProductCardView::menuArea(option.rect);
        if (index.data(ProductTableModel::hasMenuRole).toBool()) {
            AppIcons::icon(AppIcons::Kind::moreVert, AppTheme::onSurfaceVariant())
                .paint(painter, QRect(menu.center() - QPoint(10, 10), QSize(20, 20)));
        }
        QFont bold = option.font;
        bold.setBold(true);
        const QString price = index.data(ProductTableModel::priceTextRole).toString();
        // The price is measured in the bold font plus 8 of padding and set right-aligned against
        // the menu area, so a longer price moves the text column's right edge left.
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(price) + 8;
        const QRect priceRect(menu.left() - priceWidth, card.top(), priceWidth, card.height());
        painter->setFont(bold);
        painter->setPen(AppTheme::onSurface());
        painter->drawText(priceRect, Qt::AlignRight | Qt::AlignVCenter, price);

        // The text column starts 4 past the front area, ends 8 short of the price and is inset 12
        // at top and bottom; the name fills its upper half and the subtitle the lower.
        const QRect text(front.right() + 4, card.top() + 12, priceRect.left() - front.right() - 12, card.height() - 24);
        QFont title = option.font;
        title.setWeight(QFont::DemiBold);
        painter->setFont(title);
        // The name is read from the name column of the same row, because the view shows only
        // column 0.
        const QString name =
            model.data(model.index(index.row(), model.columnOf(ProductTableModel::Column::name)), Qt::DisplayRole)
                .toString();
        painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(title).elidedText(name, Qt::ElideRight, text.width()));
        painter->setFont(option.font);
        painter->setPen(AppTheme::onSurfaceVariant());
        painter->drawText(
            text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(option.font)
                .elidedText(index.data(ProductTableModel::subtitleRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The index is ignored, so every card has one height, which setUniformItemSizes in the
        // constructor relies on.
        return {200, ProductCardView::cardHeight + ProductCardView::gap};
    }
};

}  // namespace

ProductCardView::ProductCardView(ProductTableModel& model, QWidget* parent) : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("productCards"));
    setModel(&model);
    setModelColumn(0);
    setItemDelegate(new ProductCardDelegate(this));
    setUniformItemSizes(true);
    // Ticked products are kept by the model and toggled in mouseReleaseEvent, so the view's own
    // selection is off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    AppTheme::setRole(*this, "cards");
}

QRect ProductCardView::checkArea(const QRect& card) {
    const QRect body = inner(card);
    return {body.left() + 4, body.top(), 52, body.height()};
}

QRect ProductCardView::menuArea(const QRect& card) {
    const QRect body = inner(card);
    return {body.right() - 44, body.top(), 44, body.height()};
}

void ProductCardView::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first; only a left-button release goes on to act.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    const QRect card = visualRect(index);
    const QPoint at = event->position().toPoint();
    // The front area toggles only with the right to select; otherwise a click there opens the
    // product. A click in the menu area of a card without a menu does nothing.
    if (model_.rights().canSelect() && checkArea(card).contains(at)) {
        model_.toggleSelected(index.row());
    } else if (menuArea(card).contains(at)) {
        if (index.data(ProductTableModel::hasMenuRole).toBool())
            emit menuRequested(index.row(), event->globalPosition().toPoint());
    } else {
        emit openRequested(index.row());
    }
}

}  // namespace kavro
