#include "ui/features/pos/product_grid_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

#include "ui/core/theme/app_theme.h"
#include "ui/features/pos/product_grid_model.h"
#include "ui/features/pos/product_tile_delegate.h"

namespace kavro {

ProductGridView::ProductGridView(ProductGridModel& model, QWidget* parent) : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("productGrid"));
    setModel(&model);
    setItemDelegate(new ProductTileDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    AppTheme::setRole(*this, "cards");
    connect(this, &QListView::clicked, this, &ProductGridView::choose);
}

void ProductGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The view wraps its rows short of a scroll bar that may yet appear, and a row whose cells
    // fill the rest exactly.
    const int scrollBar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = viewport()->width() - scrollBar - 1;
    const int columns = std::max(1, static_cast<int>(std::ceil(width / static_cast<double>(maxTileWidth))));
    const QSize cell(std::max(1, width / columns), 112 + 2 * ProductTileDelegate::halfGap);
    if (gridSize() != cell) setGridSize(cell);
}

void ProductGridView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        choose(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void ProductGridView::choose(const QModelIndex& index) {
    if (!index.isValid() || !index.data(ProductGridModel::availableRole).toBool()) return;
    emit productChosen(model_.productAt(index.row()));
}

}  // namespace kavro
