/*
 * Builds the confirmation dialog from a wrapped label, two buttons and a DialogFrame that provides
 * the title, the body and the button row. The buttons only reject or accept. WA_DeleteOnClose
 * frees the dialog once it closes, so nothing may use the object after that.
 */
#include "ui/core/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& content, const QString& confirmText, QWidget* parent,
                             bool warning, const QString& cancelText)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = plainLabel(content);
    text->setObjectName(QStringLiteral("confirmContent"));
    text->setWordWrap(true);

    auto* cancel = new QPushButton(cancelText);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto* confirm = new QPushButton(confirmText);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    // The confirming button takes the destructive role only when warning is set; otherwise it is
    // the ordinary filled button.
    AppTheme::setRole(*confirm, warning ? "destructive" : "filled");
    // Cancel rejects, just as closing the dialog does, so every answer except the confirming
    // button comes out the same.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* frame = new DialogFrame(*this, 420);
    frame->setTitle(title)->setObjectName(QStringLiteral("confirmTitle"));
    frame->body()->addWidget(text);
    frame->setButtons(buttons);
    // A question: closing it is the answer no, which loses nothing.
    frame->setAsksBeforeClosing(false);
}

}  // namespace kavro
