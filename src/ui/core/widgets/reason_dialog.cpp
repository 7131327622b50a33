/*
 * Adds a labelled line edit to the confirmation dialog, placed in the dialog frame's body and
 * focused at once; reason() returns its text exactly as typed.
 */
#include "ui/core/widgets/reason_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/core/widgets/dialog_frame.h"

namespace kavro {

ReasonDialog::ReasonDialog(const QString& title, const QString& content, const QString& fieldLabel,
                           const QString& confirmText, QWidget* parent, bool warning)
    : ConfirmDialog(title, content, confirmText, parent, warning), field_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("reasonDialog"));
    field_->setObjectName(QStringLiteral("reasonField"));
    auto* label = new QLabel(fieldLabel, this);
    label->setProperty("muted", true);
    // As the field's buddy, a mnemonic in the label's text moves focus to the field.
    label->setBuddy(field_);
    // Under the content, above the buttons.
    QVBoxLayout* body = DialogFrame::of(*this)->body();
    body->addWidget(label);
    body->addWidget(field_);
    // Focus starts in the field, so the reason can be typed without a click.
    field_->setFocus();
}

QString ReasonDialog::reason() const { return field_->text(); }

}  // namespace kavro
