#include "ui/core/widgets/discard_question.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/user_edits.h"

namespace kavro {

namespace {

constexpr const char* kNotAChange = "notAChange";

}  // namespace

DiscardQuestion::DiscardQuestion(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
}

void DiscardQuestion::watch() {
    if (watching_) return;
    watching_ = true;
    onUserEdits(dialog_, this, [this](QWidget& field) {
        if (!field.property(kNotAChange).toBool()) edited_ = true;
    });
}

void DiscardQuestion::notAChange(QWidget& field) { field.setProperty(kNotAChange, true); }

bool DiscardQuestion::holdsChanges() const { return edited_ || (holds_ && holds_()); }

bool DiscardQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &dialog_ || !asks_) return false;
    // Escape reaches the dialog when the focused field left it unused; the close button's event
    // comes from the window system, while the program's own close() means what it says.
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    const bool closeButton = event->type() == QEvent::Close && event->spontaneous();
    if ((!escape && !closeButton) || !dialog_.isVisible() || !holdsChanges()) return false;
    event->ignore();
    ask();
    return true;
}

void DiscardQuestion::ask() {
    // A second Escape or click while the question is open asks nothing more.
    if (question_) return;
    auto* question = new ConfirmDialog(
        QStringLiteral("Закрыть без сохранения?"), QStringLiteral("Изменения в этом окне не будут сохранены."),
        QStringLiteral("Закрыть"), &dialog_, true, QStringLiteral("Продолжить редактирование"));
    question->setObjectName(QStringLiteral("discardQuestion"));
    // Enter, or a key held from the typing, goes on with the dialog: nothing is lost by it.
    auto* goOn = question->findChild<QPushButton*>(QStringLiteral("confirmCancel"));
    goOn->setDefault(true);
    goOn->setFocus();
    question_ = openDialog(&dialog_, question, [this](ConfirmDialog&) { dialog_.reject(); });
}

}  // namespace kavro
