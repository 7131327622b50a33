#include "ui/core/widgets/dialog_body.h"

#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace kavro {

DialogBody::DialogBody(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("dialogBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dialogBodyContent"));
    setWidget(content);
    // Set after setWidget, which switches it on: the dialog's background shows through.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void DialogBody::planWidth(int width) {
    if (plannedWidth_ == width) return;
    plannedWidth_ = width;
    updateGeometry();
}

int DialogBody::contentWidth(int bodyWidth) const {
    // Room is kept for the scroll bar, so the content does not reflow when it appears.
    return bodyWidth - verticalScrollBar()->sizeHint().width();
}

QSize DialogBody::sizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) return QScrollArea::sizeHint();
    QSize hint = content->sizeHint();
    const int bar = verticalScrollBar()->sizeHint().width();
    const int width = plannedWidth_ > 0 ? plannedWidth_ : hint.width() + bar;
    if (content->hasHeightForWidth()) hint.setHeight(content->heightForWidth(contentWidth(width)));
    return {hint.width() + bar, hint.height()};
}

QSize DialogBody::minimumSizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) return QScrollArea::minimumSizeHint();
    // As narrow as the content can be, since it never scrolls sideways; as low as a few rows.
    const QSize least = content->minimumSizeHint();
    return {least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), leastHeight)};
}

}  // namespace kavro
