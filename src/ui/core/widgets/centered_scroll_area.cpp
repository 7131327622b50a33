#include "ui/core/widgets/centered_scroll_area.h"

#include <QVBoxLayout>

namespace kavro {

CenteredScrollArea::CenteredScrollArea(QWidget* centred, QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addStretch(1);
    layout->addWidget(centred, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page scrolls by the wheel and by moving the focus through it; the area itself is no
    // stop of the Tab key.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    // The page's own background shows through.
    content->setAutoFillBackground(false);
}

}  // namespace kavro
