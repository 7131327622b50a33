#include "ui/core/widgets/field_starts.h"

#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>

namespace kavro {

namespace {

// The field the dialog gives its keys to, shown or not yet.
bool typesInto(const QLineEdit& edit) { return edit.window()->focusWidget() == &edit; }

void showStart(QLineEdit& edit) {
    if (edit.cursorPosition() != 0) edit.setCursorPosition(0);
}

}  // namespace

void FieldStarts::install(QDialog& dialog) {
    if (dialog.findChild<FieldStarts*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* starts = new FieldStarts(&dialog);
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (edit->window() != &dialog) continue;
        if (!typesInto(*edit)) showStart(*edit);
        edit->installEventFilter(starts);
    }
}

bool FieldStarts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Left for another field, not for a moment to another window or a menu; typed in, it stays
        // where the typing was.
        if (edit != nullptr && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !edit->isModified()) {
            showStart(*edit);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kavro
