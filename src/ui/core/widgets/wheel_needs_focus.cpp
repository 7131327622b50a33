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

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    // The box itself or a part of it (the spin box's line edit, a drop-down's view is a window).
    QWidget* box = nullptr;
    for (QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr) {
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
