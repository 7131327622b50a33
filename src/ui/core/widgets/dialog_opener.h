#pragma once

#include <QDialog>
#include <QObject>
#include <QWidget>

#include "ui/core/widgets/guarded.h"

namespace kavro {

// Puts the focus in the dialog's first field (a line, a text, a drop-down or a spin box that can
// be typed into), so that typing starts at once. A dialog whose first stop is another one sets
// its focus itself before it is opened, and keeps it.
void focusFirstField(QDialog& dialog);

// What a dialog's answer runs when there is nothing to run.
struct NothingToRun {
    template <class Dialog>
    void operator()(Dialog&) const {}
};

// Opens a page's dialog without a nested event loop, with the focus in its first field. The page
// is the connection context and the dialog is deleted once closed; its answer (onAccepted or onRejected, given the
// dialog) runs only while the page is still shown, since a page that was left must not act on it, and inside the page's
// guard like every other slot.
template <class Dialog, class OnAccepted = NothingToRun, class OnRejected = NothingToRun>
Dialog* openDialog(QWidget* page, Dialog* dialog, OnAccepted onAccepted = {}, OnRejected onRejected = {}) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, page, [page, dialog, onAccepted, onRejected](int result) {
        if (!page->isVisible()) return;
        guarded(page, [&] {
            if (result == QDialog::Accepted) {
                onAccepted(*dialog);
            } else {
                onRejected(*dialog);
            }
        });
    });
    focusFirstField(*dialog);
    dialog->open();
    return dialog;
}

}  // namespace kavro
