#include "ui/features/pos/product_grid_view.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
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
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitRows(); });
}

void ProductGridView::setFootRoom(int height) {
    if (footRoom_ == height) return;
    footRoom_ = height;
    fitRows();
}

void ProductGridView::fitRows() {
    const int row = gridSize().height();
    if (fitting_ || row <= 0) return;
    const QScopedValueRollback<bool> guard(fitting_, true);
    const int full = viewport()->height() + cut_;
    const int rows = std::max(1, (full - footRoom_) / row);
    const int cut = std::max(0, full - rows * row);
    if (cut != cut_) {
        cut_ = cut;
        setViewportMargins(0, 0, 0, cut_);
    }
    // Between two rows' tops: on to the next one in the way it went, a row at a time.
    QScrollBar* bar = verticalScrollBar();
    int top = bar->value();
    if (top % row != 0) top = (top / row + (top > lastTop_ ? 1 : 0)) * row;
    if (bar->value() != top) bar->setValue(top);
    lastTop_ = bar->value();
}

void ProductGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The view wraps its rows within its widest viewport short of its scroll bar, shown or not,
    // as the theme draws the bar (the style's plain measure is narrower): a row whose cells fill
    // that exactly. Cells measured by the viewport shown wrapped the last of a row onto the next.
    const int width = maximumViewportSize().width() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 1;
    const int columns = std::max(1, static_cast<int>(std::ceil(width / static_cast<double>(maxTileWidth))));
    const QSize cell(std::max(1, width / columns), 112 + 2 * ProductTileDelegate::halfGap);
    if (gridSize() != cell) setGridSize(cell);
    fitRows();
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
