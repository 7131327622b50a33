#include "ui/core/widgets/centered_scroll_area.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace kavro {

CenteredScrollArea::CenteredScrollArea(QWidget* column, int maxWidth, QWidget* parent)
    : QScrollArea(parent), column_(column), maxWidth_(maxWidth) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, sideMargin, 0, sideMargin);
    layout->addStretch(1);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls by the wheel and by moving the focus through it; the area itself is no
    // stop of the Tab key.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    // The page's own background shows through.
    content->setAutoFillBackground(false);
    column_->setFixedWidth(maxWidth_);
    // Never below its preferred height: the area gives the column its minimum height otherwise,
    // squeezing its fields and wrapped rows.
    column_->setSizePolicy(column_->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

bool CenteredScrollArea::viewportEvent(QEvent* event) {
    // The viewport, not the area: a vertical scroll bar coming or going changes its width.
    if (event->type() == QEvent::Resize) {
        column_->setFixedWidth(std::clamp(viewport()->width() - 2 * sideMargin, 0, maxWidth_));
    }
    return QScrollArea::viewportEvent(event);
}

}  // namespace kavro
