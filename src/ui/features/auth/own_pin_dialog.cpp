/*
 * Builds the dialog in which an administrator replaces the first-start PIN: two PIN fields under
 * an explanation, and buttons to put it off or to save. save hands both typed values to
 * SessionViewModel::changeOwnPin and accepts the dialog only if that call returns. A throw skips
 * accept and reaches guarded, which wraps the click, while the dialog stays open with the fields
 * as typed.
 */
#include "ui/features/auth/own_pin_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/pin_validator.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// Both fields share this setup: the same PinValidator and a dialpad icon at the leading edge. Only
// their object names differ.
QLineEdit* pinField(const QString& objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    PinValidator::install(*field);
    field->addAction(AppIcons::icon(AppIcons::Kind::dialpad, AppTheme::onSurfaceVariant()), QLineEdit::LeadingPosition);
    return field;
}

}  // namespace

OwnPinDialog::OwnPinDialog(SessionViewModel& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      pin_(pinField(QStringLiteral("newPinField"))),
      repeated_(pinField(QStringLiteral("repeatedPinField"))) {
    setObjectName(QStringLiteral("ownPinDialog"));
    const QString title = QStringLiteral("Выберите свой PIN");
    setWindowTitle(title);

    auto* frame = new DialogFrame(*this, 460);
    frame->setTitle(title)->setObjectName(QStringLiteral("ownPinDialogTitle"));
    QVBoxLayout* body = frame->body();
    QLabel* why = textLabel(QStringLiteral("Вы вошли по PIN первого входа. Его видит на экране входа каждый, кто "
                                           "подходит к кассе, и войти с ним может любой. Выберите PIN, который "
                                           "знаете только вы: после этого экран входа перестанет его подсказывать."),
                            QStringLiteral("ownPinText"));
    // Wrapping keeps the long explanation within the dialog's width.
    why->setWordWrap(true);
    body->addWidget(why);
    addLabelled(body, QStringLiteral("Новый PIN, 4–6 цифр"), pin_);
    addLabelled(body, QStringLiteral("Повторите новый PIN"), repeated_);
    // The stretch after the fields keeps them at the top when the dialog grows taller.
    body->addStretch(1);

    auto* later = new QPushButton(QStringLiteral("Отложить"));
    later->setObjectName(QStringLiteral("putOffPinButton"));
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить PIN"));
    saveButton->setObjectName(QStringLiteral("saveOwnPinButton"));
    saveButton->setProperty("filled", true);
    frame->setButtons(actionRow({later, saveButton}));

    // Putting it off rejects the dialog, which the caller can tell apart from a saved PIN, which
    // accepts.
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    DialogTyping::install(*this, pin_, saveButton);
}

void OwnPinDialog::save() {
    // Both values go to the model unchecked; it compares them and rules on the PIN. accept is
    // reached only if this call does not throw.
    session_.changeOwnPin(pin_->text().toStdString(), repeated_->text().toStdString());
    accept();
}

}  // namespace kavro
