/*
 * Builds a right-aligned row of a rejecting button and an accepting button, both wired to the
 * given dialog. The buttons have no parent until the layout is put on a widget.
 */
#include "ui/core/widgets/dialog_buttons.h"

#include <QDialog>

namespace kavro {

DialogButtons::DialogButtons(QDialog& dialog, const QString& no, const char* noName, const QString& yes,
                             const char* yesName)
    : yes_(new QPushButton(yes)) {
    auto* cancel = new QPushButton(no);
    cancel->setObjectName(QString::fromLatin1(noName));
    yes_->setObjectName(QString::fromLatin1(yesName));
    // The filled property is what the style sheet picks for the accepting button's look. It is set
    // before the button is ever shown.
    yes_->setProperty("filled", true);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(yes_, &QPushButton::clicked, &dialog, &QDialog::accept);
    addStretch(1);
    addWidget(cancel);
    addWidget(yes_);
}

}  // namespace kavro
