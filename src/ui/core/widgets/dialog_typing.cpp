#include "ui/core/widgets/dialog_typing.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace kavro {

namespace {

constexpr const char* kKeepsEnter = "keepsEnter";

}  // namespace

DialogTyping::DialogTyping(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

void DialogTyping::install(QDialog& dialog, QWidget* firstField, QPushButton* mainButton) {
    if (firstField != nullptr) firstField->setFocus();
    auto* typing = dialog.findChild<DialogTyping*>(QString(), Qt::FindDirectChildrenOnly);
    if (typing == nullptr) {
        typing = new DialogTyping(dialog);
        dialog.installEventFilter(typing);
    }
    if (mainButton != nullptr) typing->mainButton_ = mainButton;
}

void DialogTyping::keepEnterIn(QWidget& field) { field.setProperty(kKeepsEnter, true); }

QPushButton* DialogTyping::mainButton() const {
    if (mainButton_) return mainButton_;
    // None named: the dialog's one filled button in view (not one of a dialog opened over it);
    // with several, Enter cannot tell which is meant and presses none.
    QPushButton* found = nullptr;
    for (QPushButton* button : dialog_.findChildren<QPushButton*>()) {
        if (button->window() != &dialog_ || !button->property("filled").toBool() || !button->isVisibleTo(&dialog_))
            continue;
        if (found != nullptr) return nullptr;
        found = button;
    }
    return found;
}

bool DialogTyping::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // The dialog hears Enter only when the focused field left it unused: a single-line field, a
    // box or a check box; a multi-line field takes it for a new line and never passes it on.
    if (watched != &dialog_) return false;
    // A list passes Enter on after acting on its row, and some fields have an Enter of their own.
    if (const QWidget* focus = dialog_.focusWidget();
        focus != nullptr &&
        (qobject_cast<const QAbstractItemView*>(focus) != nullptr || focus->property(kKeepsEnter).toBool())) {
        return false;
    }
    QPushButton* main = mainButton();
    if (main == nullptr) return false;
    if (main->isVisible() && main->isEnabled() && !key->isAutoRepeat()) main->click();
    return true;
}

}  // namespace kavro
