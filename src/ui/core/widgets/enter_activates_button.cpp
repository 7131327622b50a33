#include "ui/core/widgets/enter_activates_button.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace kavro {

void EnterActivatesButton::install(QCoreApplication& application) {
    if (application.findChild<EnterActivatesButton*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
    application.installEventFilter(new EnterActivatesButton(&application));
}

bool EnterActivatesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Push and tool buttons only: Enter on a check box or a radio button stays with the dialog,
    // whose default button it presses.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (qobject_cast<QPushButton*>(watched) == nullptr && qobject_cast<QToolButton*>(watched) == nullptr) return false;
    if (!button->hasFocus() || !button->isEnabled()) return false;
    // A segment of a choice (a way to pay) is a radio button drawn as a button: once chosen, Enter
    // goes on to the dialog's main button instead of choosing it again.
    if (button->isCheckable() && button->group() != nullptr && button->group()->exclusive()) return false;
    // A held key presses once: a repeated login or sale is never what was meant.
    if (!key->isAutoRepeat()) button->click();
    return true;
}

}  // namespace kavro
