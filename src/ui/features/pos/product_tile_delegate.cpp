/*
 * Paints each goods tile inside its grid cell, inset by halfGap on every side, and sizes it to the
 * view's grid cell. The name is laid out from the top in bold on at most two lines; price and
 * stock are anchored to the bottom, stock on the lowest line and price above it, so a long name
 * and the figures fill the tile from opposite ends. Availability, focus and hover choose the fill,
 * outline and text colours.
 */
#include "ui/features/pos/product_tile_delegate.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/features/pos/product_grid_model.h"

namespace kavro {

namespace {

// Up to two lines of the text within the width, the second cut with an ellipsis.
void drawTwoLines(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        // The first line keeps just what the layout fitted; the second keeps all the rest, so the
        // elision below cuts it at the box's width.
        lines << text.mid(line.textStart(), i == 1 ? -1 : line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() == 2) lines[1] = metrics.elidedText(lines[1], Qt::ElideRight, box.width());
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        painter.drawText(QRectF(box.left(), box.top() + i * metrics.lineSpacing(), box.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
}

}  // namespace

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool available = index.data(ProductGridModel::availableRole).toBool();
    const QRectF tile = QRectF(option.rect).adjusted(halfGap, halfGap, -halfGap, -halfGap);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(tile, 12, 12);
    painter->fillPath(shape, available ? QColor(Qt::white) : AppTheme::surfaceContainer());
    // Focus outranks hover: a focused tile gets the focus ring at 2.5 pixels, and hover highlights
    // only tiles with stock.
    const bool current = option.state & QStyle::State_HasFocus;
    const bool hovered = available && (option.state & QStyle::State_MouseOver);
    painter->setPen(QPen(current ? AppTheme::focusRing() : (hovered ? AppTheme::primary() : AppTheme::cardOutline()),
                         current ? 2.5 : 1));
    painter->drawPath(shape);

    const QRectF text = tile.adjusted(12, 10, -12, -10);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setPen(available ? AppTheme::onSurface() : AppTheme::onSurfaceVariant());
    drawTwoLines(*painter, text, index.data(Qt::DisplayRole).toString(), bold);

    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetricsF smallMetrics(small);
    const QFontMetricsF boldMetrics(bold);
    const QRectF stockBox(text.left(), text.bottom() - smallMetrics.height(), text.width(), smallMetrics.height());
    // The price stands 2 pixels above the stock line; with a bold height of 16 and a small height
    // of 14, the stock fills the last 14 pixels of the text box and the price spans 32 to 16
    // pixels above its bottom.
    const QRectF priceBox(text.left(), stockBox.top() - boldMetrics.height() - 2, text.width(), boldMetrics.height());
    painter->setFont(bold);
    painter->setPen(AppTheme::primary());
    painter->drawText(priceBox, Qt::AlignLeft | Qt::AlignVCenter, index.data(ProductGridModel::priceRole).toString());
    painter->setFont(small);
    painter->setPen(available ? AppTheme::onSurfaceVariant() : AppTheme::error());
    painter->drawText(stockBox, Qt::AlignLeft | Qt::AlignVCenter, index.data(ProductGridModel::stockRole).toString());
    painter->restore();
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
    // A tile fills its grid cell, whose width the view sets from its own.
    if (const auto* view = qobject_cast<const QListView*>(option.widget);
        view != nullptr && view->gridSize().isValid()) {
        return view->gridSize();
    }
    // With no list view, or before its grid size is set, a tile is 250 wide and 112 plus two half
    // gaps, 122 pixels, high.
    return {250, 112 + 2 * halfGap};
}

}  // namespace kavro
