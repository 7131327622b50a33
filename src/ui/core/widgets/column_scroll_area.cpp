/*
 * A frameless scroll area that scrolls only up and down and whose content can be swapped. It lays
 * its content out at once when it is shown or swapped, so the first frame already has the right
 * size.
 */
#include "ui/core/widgets/column_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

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
    // takeWidget hands the old content back without deleting it, and the content is passed to
    // discardLater instead of being deleted here.
    discardLater(takeWidget());
    setWidget(content);
    content->setAutoFillBackground(false);
    if (isVisible()) refit();
}

void ColumnScrollArea::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    refit();
}

void ColumnScrollArea::refit() {
    QWidget* content = widget();
    if (content == nullptr) return;
    content->ensurePolished();
    if (QLayout* layout = content->layout()) layout->activate();
    // The layout request is sent synchronously after the content's layout is activated, so the
    // area resizes the content now rather than later.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

}  // namespace kavro
