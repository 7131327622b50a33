/*
 * Puts the keyboard focus on a dialog's first editable field before it opens: focusFirstField
 * walks the dialog's focus chain and stops at the first visible, enabled, tab-reachable widget
 * that isField accepts.
 */
#include "ui/core/widgets/dialog_opener.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kavro {

namespace {

// Read-only line and text edits take no typing and are skipped, while any combo box or spin box
// counts, editable or not.
bool isField(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget)) return !text->isReadOnly();
    return qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace

void focusFirstField(QDialog& dialog) {
    // A dialog that chose its own first stop has said so already.
    if (dialog.focusWidget() != nullptr) return;
    // The focus chain is circular, so the walk ends when it comes back round to the dialog itself.
    for (QWidget* widget = dialog.nextInFocusChain(); widget != nullptr && widget != &dialog;
         widget = widget->nextInFocusChain()) {
        if (!dialog.isAncestorOf(widget) || !widget->isVisibleTo(&dialog) || !widget->isEnabled()) continue;
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || !isField(widget)) continue;
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

}  // namespace kavro
