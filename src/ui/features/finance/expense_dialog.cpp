/*
 * Collects one shop expense: a category from the view model's list, an amount, a payment method,
 * the counterparty, document, note and a date that starts at the clock's current time. Cancel
 * rejects. Save runs record() under guarded. record() checks the input and passes every field to
 * FinanceViewModel::addExpense. It then accepts and shows a success message on the parent page.
 */
#include "ui/features/finance/expense_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/date_choice.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/money_field.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/view_models/finance_view_model.h"

namespace kavro {

namespace {

// Makes an empty line edit under the given object name, so the three text fields in the
// initializer list differ only in name.
QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

ExpenseDialog::ExpenseDialog(FinanceViewModel& finance, std::int64_t employeeId, QWidget* parent)
    : QDialog(parent),
      finance_(finance),
      employeeId_(employeeId),
      category_(new QComboBox),
      amount_(new MoneyField(QStringLiteral("expenseAmountField"))),
      method_(new SegmentedSelector),
      counterparty_(field("expenseCounterpartyField")),
      document_(field("expenseDocumentField")),
      note_(field("expenseNoteField")),
      date_(new DateChoice(QStringLiteral("Дата: "), AppClock().now())) {
    setObjectName(QStringLiteral("expenseDialog"));
    const QString title = QStringLiteral("Расход магазина");
    setWindowTitle(title);

    category_->setObjectName(QStringLiteral("expenseCategoryField"));
    category_->setPlaceholderText(QStringLiteral("Выберите статью"));
    // Each item stores its category id as data, which record() reads back with toLongLong.
    for (const ExpenseCategory& category : finance_.categories()) {
        category_->addItem(QString::fromStdString(category.name()), QVariant::fromValue(category.id()));
    }
    // No category is chosen at first, so the placeholder shows and record() refuses until one is
    // picked.
    category_->setCurrentIndex(-1);
    method_->setObjectName(QStringLiteral("expenseMethod"));
    // The three payment methods. record() passes the selector's value() on as text.
    method_->addSegment(QStringLiteral("cash"), QStringLiteral("Наличные"), AppIcons::Kind::banknotes);
    method_->addSegment(QStringLiteral("bank"), QStringLiteral("Со счёта"), AppIcons::Kind::wallet);
    method_->addSegment(QStringLiteral("card"), QStringLiteral("Карта"), AppIcons::Kind::card);

    auto* frame = new DialogFrame(*this, 440);
    frame->setTitle(title);
    QVBoxLayout* fields = frame->body();
    fields->setSpacing(6);
    addLabelled(fields, QStringLiteral("Статья расхода"), category_);
    addLabelled(fields, QStringLiteral("Сумма, ₽"), amount_);
    fields->addSpacing(4);
    fields->addWidget(method_);
    addLabelled(fields, QStringLiteral("Кому платим"), counterparty_);
    addLabelled(fields, QStringLiteral("Документ"), document_,
                QStringLiteral("Счёт, чек или акт — понадобится бухгалтеру"));
    addLabelled(fields, QStringLiteral("Комментарий"), note_);
    fields->addSpacing(4);
    fields->addWidget(date_);
    fields->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("expenseCancel"));
    auto* save = new QPushButton(QStringLiteral("Записать"));
    save->setObjectName(QStringLiteral("expenseRecordButton"));
    save->setProperty("filled", true);

    frame->setButtons(actionRow({cancel, save}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // record() runs inside guarded, so an exception it throws does not leave the slot.
    connect(save, &QPushButton::clicked, this, [this] { guarded(this, [this] { record(); }); });
}

void ExpenseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    amount_->setFocus();
}

void ExpenseDialog::record() {
    // A missing category is refused by throwing. A missing amount only returns: the dialog stays
    // open with the input as typed.
    if (category_->currentIndex() < 0) throw FormatException("Выберите статью расхода");
    const std::optional<Money> amount = amount_->value();
    if (!amount) return;
    // If addExpense throws, accept() below is never reached and the dialog stays open.
    finance_.addExpense(*amount, category_->currentData().toLongLong(), counterparty_->text().toStdString(),
                        document_->text().toStdString(), employeeId_, note_->text().toStdString(),
                        method_->value().toStdString(), date_->chosen());
    // The message belongs to the page's window, which stays once this dialog is gone.
    QWidget* page = parentWidget() != nullptr ? parentWidget() : this;
    // The dialog is accepted before the message appears, so the message goes to the page captured
    // above. Without a parent it falls back to the dialog itself.
    accept();
    showSuccess(page, QStringLiteral("Расход записан"));
}

}  // namespace kavro
