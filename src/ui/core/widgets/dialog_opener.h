#pragma once

#include <QDialog>
#include <QObject>
#include <QWidget>

#include "ui/core/widgets/guarded.h"

namespace kavro {

// What a dialog's answer runs when there is nothing to run.
struct NothingToRun {
    template <class Dialog>
    void operator()(Dialog&) const {}
};

// Opens a page's dialog without a nested event loop. The page is the connection context and the
// dialog is deleted once closed; its answer (onAccepted or onRejected, given the dialog) runs only
// while the page is still shown, since a page that was left must not act on it, and inside the
// page's guard like every other slot.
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
    dialog->open();
    return dialog;
}

}  // namespace kavro
