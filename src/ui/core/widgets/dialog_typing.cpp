#include "ui/core/widgets/dialog_typing.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace kavro {

DialogTyping::DialogTyping(QDialog& dialog, QPushButton* mainButton) : QObject(&dialog), mainButton_(mainButton) {}

void DialogTyping::install(QDialog& dialog, QWidget* firstField, QPushButton* mainButton) {
    if (firstField != nullptr) firstField->setFocus();
    dialog.installEventFilter(new DialogTyping(dialog, mainButton));
}

bool DialogTyping::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // The dialog hears Enter only when the focused field left it unused: a single-line field, a
    // box or a check box; a multi-line field takes it for a new line and never passes it on.
    if (watched != parent() || mainButton_ == nullptr) return false;
    if (mainButton_->isVisible() && mainButton_->isEnabled() && !key->isAutoRepeat()) mainButton_->click();
    return true;
}

}  // namespace kavro
