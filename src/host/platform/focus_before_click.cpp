/*
 * Watches focus changes across the whole application through an event filter and records, when a
 * click moves the focus, which widget held it just before. widget() answers from that record only
 * while the clicked widget still holds the focus. The filter never consumes an event.
 */
#include "host/platform/focus_before_click.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace kavro {

FocusBeforeClick::FocusBeforeClick(QCoreApplication& application) : QObject(&application) {
    application.installEventFilter(this);
}

QWidget* FocusBeforeClick::widget() const {
    QWidget* focused = QApplication::focusWidget();
    // Falls back to the focus widget itself when the focus has moved on since the click, or the
    // earlier widget is gone or sits in another window.
    if (focused != nullptr && focused == clicked_ && beforeClick_ && beforeClick_->window() == focused->window()) {
        return beforeClick_;
    }
    return focused;
}

bool FocusBeforeClick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut && event->type() != QEvent::FocusIn) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    if (event->type() == QEvent::FocusOut) {
        lost_ = widget;
        return false;
    }
    // The toolkit tells the widget losing the focus first, then the one taking it.
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        clicked_ = widget;
        beforeClick_ = lost_;
    } else {
        clicked_ = nullptr;
        beforeClick_ = nullptr;
    }
    // Cleared so that a later focus gain with no loss just before it records no stale widget.
    lost_ = nullptr;
    return false;
}

}  // namespace kavro
