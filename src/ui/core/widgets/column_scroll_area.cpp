#include "ui/core/widgets/column_scroll_area.h"

#include "ui/core/widgets/discard_later.h"

namespace kavro {

ColumnScrollArea::ColumnScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // Set after setWidget, which switches it on.
    content->setAutoFillBackground(false);
}

void ColumnScrollArea::replaceContent(QWidget* content) {
    discardLater(takeWidget());
    setWidget(content);
    content->setAutoFillBackground(false);
}

}  // namespace kavro
