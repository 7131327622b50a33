/*
 * Records one money movement between the shop and a customer: the user picks repayment, advance or
 * refund, types an amount, picks cash, card or bank and may add a comment. record() checks that an
 * employee is signed in, then passes amount, customer id, employee id, kind, method code and
 * comment to the customers view model's pay. The record button is disabled for that call and
 * re-enabled only if it throws; on success a notice is shown over the parent and the dialog is
 * accepted.
 */
#include "ui/features/customers/customer_payment_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors/format_exception.h"
#include "domain/partners/customer_payment_kind.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// Builds the muted caption that stands above an input.
QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    return label;
}

}  // namespace

CustomerPaymentDialog::CustomerPaymentDialog(CustomersViewModel& customers, SessionViewModel& session,
                                             const Customer& customer, QWidget* parent)
    : QDialog(parent),
      customers_(customers),
      session_(session),
      customer_(customer),
      kind_(new QComboBox),
      amount_(new QLineEdit),
      method_(new SegmentedSelector),
      comment_(new QLineEdit),
      record_(new QPushButton(QStringLiteral("Записать"))) {
    setObjectName(QStringLiteral("customerPaymentDialog"));
    const QString title = QStringLiteral("Расчёты · ") + QString::fromStdString(customer.name());
    setWindowTitle(title);
    kind_->setObjectName(QStringLiteral("customerPaymentKind"));
    // Each kind stores its enum value as int item data, and record() casts currentData back, so
    // the items may be reordered as long as their data stays an enum value.
    kind_->addItem(QStringLiteral("Погашение долга"), int(CustomerPaymentKind::repayment));
    kind_->addItem(QStringLiteral("Аванс покупателя"), int(CustomerPaymentKind::advance));
    kind_->addItem(QStringLiteral("Возврат денег покупателю"), int(CustomerPaymentKind::refund));
    amount_->setObjectName(QStringLiteral("customerPaymentAmount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    method_->setObjectName(QStringLiteral("customerPaymentMethod"));
    // The keys "cash", "card" and "bank" are the method strings passed to pay(); the labels are
    // only what the user sees.
    method_->addSegment(QStringLiteral("cash"), QStringLiteral("Наличные"), AppIcons::Kind::banknotes);
    method_->addSegment(QStringLiteral("card"), QStringLiteral("Карта"), AppIcons::Kind::card);
    method_->addSegment(QStringLiteral("bank"), QStringLiteral("На счёт"), AppIcons::Kind::wallet);
    comment_->setObjectName(QStringLiteral("customerPaymentComment"));

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("customerPaymentCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    record_->setObjectName(QStringLiteral("customerPaymentRecord"));
    record_->setProperty("filled", true);
    connect(record_, &QPushButton::clicked, this, [this] { guarded(this, [this] { record(); }); });

    auto* frame = new DialogFrame(*this, 420);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(8);
    layout->addWidget(caption(QStringLiteral("Операция")));
    layout->addWidget(kind_);
    layout->addWidget(caption(QStringLiteral("Сумма, ₽")));
    layout->addWidget(amount_);
    layout->addWidget(method_);
    layout->addWidget(caption(QStringLiteral("Комментарий")));
    layout->addWidget(comment_);
    frame->setButtons(actionRow({cancel, record_}));
    amount_->setFocus();
}

void CustomerPaymentDialog::record() {
    // Checked before the button is disabled, so a signed-out user is left with a usable button.
    if (!session_.employee()) throw FormatException("Войдите в программу");
    const auto kind = static_cast<CustomerPaymentKind::Value>(kind_->currentData().toInt());
    record_->setEnabled(false);
    try {
        // requireTypedMoney runs inside the try, so an amount that fails there also re-enables the
        // button.
        customers_.pay(requireTypedMoney(amount_->text()), customer_.id(), session_.employee()->id(), kind,
                       method_->value().toStdString(), comment_->text().toStdString());
    } catch (...) {
        record_->setEnabled(true);
        throw;
    }
    // The notice goes to the parent widget because the dialog itself closes right after.
    showSuccess(parentWidget(), QStringLiteral("Записано"));
    accept();
}

}  // namespace kavro
