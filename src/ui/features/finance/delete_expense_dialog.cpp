/*
 * Builds the confirmation dialog shown before an expense is deleted: a plain-text line naming the
 * expense, a field for the reason and a Cancel/Delete button pair. The caller reads reason() once
 * the dialog is accepted.
 */
#include "ui/features/finance/delete_expense_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "domain/models/expense.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

DeleteExpenseDialog::DeleteExpenseDialog(const Expense& expense, QWidget* parent)
    : QDialog(parent), reason_(new QLineEdit) {
    setObjectName(QStringLiteral("deleteExpenseDialog"));
    const QString title = QStringLiteral("Удалить расход?");
    setWindowTitle(title);
    auto* content = new QLabel;
    content->setObjectName(QStringLiteral("deleteExpenseContent"));
    // The category is ours, but stays plain text like everything read from the database.
    content->setTextFormat(Qt::PlainText);
    // The line is the category name and the formatted amount joined by " · ".
    content->setText(QString::fromStdString(expense.categoryName()) + QStringLiteral(" · ") +
                     moneyText(expense.amountMoney()));
    reason_->setObjectName(QStringLiteral("deleteReasonField"));
    reason_->setPlaceholderText(QStringLiteral("Причина удаления"));

    auto* frame = new DialogFrame(*this, 420);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->addWidget(content);
    layout->addWidget(textLabel(QStringLiteral("Причина удаления"), {}));
    layout->addWidget(reason_);
    layout->addWidget(hintLabel(QStringLiteral("Останется в журнале действий")));
    layout->addSpacing(6);
    auto* buttons =
        new DialogButtons(*this, QStringLiteral("Отмена"), "deleteCancel", QStringLiteral("Удалить"), "deleteConfirm");
    // The confirm button gets the theme's "destructive" role, which sets it apart from Cancel.
    AppTheme::setRole(*buttons->yes(), "destructive");
    frame->setButtons(buttons);
    // A question: closing it deletes nothing, which is what a reason was typed to avoid.
    frame->setAsksBeforeClosing(false);
}

QString DeleteExpenseDialog::reason() const { return reason_->text(); }

// Focus moves to the reason field only after the base class has shown the dialog, so typing can
// start at once.
void DeleteExpenseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reason_->setFocus();
}

}  // namespace kavro
