#include "ui/core/widgets/wheel_needs_focus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kavro {

void WheelNeedsFocus::install(QCoreApplication& application) {
    if (application.findChild<WheelNeedsFocus*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
    application.installEventFilter(new WheelNeedsFocus(&application));
}

namespace {

bool isBox(QWidget* widget) {
    return qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        // The toolkit gives a box that takes the focus by the wheel its focus before any filter
        // sees the wheel, so such a box would always find itself focused: a box takes the focus by
        // click and Tab only.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && isBox(widget) && widget->focusPolicy() == Qt::WheelFocus) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    // The box itself or a part of it (the spin box's line edit, a drop-down's view is a window).
    QWidget* box = nullptr;
    for (QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (isBox(w)) {
            box = w;
            break;
        }
    }
    if (box == nullptr || box->hasFocus()) return false;
    // Ignored and not handled here: the toolkit hands the wheel on to the box's parents, the page.
    event->ignore();
    return true;
}

}  // namespace kavro
