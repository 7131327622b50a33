#pragma once

#include <QWidget>

namespace kavro {

// Takes a widget off screen at once and deletes it once the event loop is back: it may be the
// sender of the very call that replaces it.
inline void discardLater(QWidget* widget) {
    if (widget == nullptr) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace kavro
