#include "ui/core/widgets/centered_scroll_area.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace kavro {

CenteredScrollArea::CenteredScrollArea(QWidget* column, int maxWidth, QWidget* parent)
    : ColumnScrollArea(new QWidget, parent), column_(column), maxWidth_(maxWidth) {
    // The column takes the layout's whole width between side margins set to centre it, rather
    // than an alignment: an aligned item is asked its height for the layout's width, wider than
    // its own, so a column of wrapping rows was given too little height and squeezed them.
    layout_ = new QVBoxLayout(widget());
    layout_->setContentsMargins(0, sideMargin, 0, sideMargin);
    layout_->addStretch(1);
    layout_->addWidget(column);
    layout_->addStretch(1);
    // The page scrolls by the wheel and by moving the focus through it; the area itself is no
    // stop of the Tab key.
    setFocusPolicy(Qt::NoFocus);
    column_->setMaximumWidth(maxWidth_);
    // Never below its preferred height: the area gives the column its minimum height otherwise,
    // squeezing its fields and wrapped rows.
    column_->setSizePolicy(column_->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

bool CenteredScrollArea::viewportEvent(QEvent* event) {
    // The viewport, not the area: a vertical scroll bar coming or going changes its width.
    if (event->type() == QEvent::Resize) {
        const int width = viewport()->width();
        const int column = std::clamp(width - 2 * sideMargin, 0, maxWidth_);
        const int left = (width - column) / 2;
        const QMargins margins(left, sideMargin, width - column - left, sideMargin);
        if (layout_->contentsMargins() != margins) {
            layout_->setContentsMargins(margins);
            // The area sized the content for the old margins a moment ago.
            refit();
        }
    }
    return ColumnScrollArea::viewportEvent(event);
}

}  // namespace kavro
