/*
 * Puts a line edit and its error line in one column. value() reads the text as an amount and, in
 * the same call, shows the refusal or clears it.
 */
#include "ui/core/widgets/money_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/field_error.h"

namespace kavro {

MoneyField::MoneyField(const QString& objectName, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), error_(fieldError(*edit_, objectName + QStringLiteral("Error"))) {
    edit_->setObjectName(objectName);
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The error line is made this widget's child, so it goes with the field.
    error_->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(edit_);
    column->addWidget(error_);
    // Focus given to the field goes to the edit, so a dialog can focus the field itself.
    setFocusProxy(edit_);
}

std::optional<Money> MoneyField::value() {
    const std::optional<Money> amount = typedMoney(edit_->text());
    showFieldError(*error_, amount ? QString() : QString::fromUtf8(kUnreadableMoney));
    return amount;
}

}  // namespace kavro
