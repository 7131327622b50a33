#include "ui/core/widgets/money_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

MoneyField::MoneyField(const QString& objectName, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), error_(errorHint(QString(), objectName + QStringLiteral("Error"))) {
    edit_->setObjectName(objectName);
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    error_->setParent(this);
    error_->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(edit_);
    column->addWidget(error_);
    setFocusProxy(edit_);
}

std::optional<Money> MoneyField::value() {
    const std::optional<Money> amount = typedMoney(edit_->text());
    error_->setText(amount ? QString() : QString::fromUtf8(kUnreadableMoney));
    error_->setVisible(!amount);
    return amount;
}

}  // namespace kavro
