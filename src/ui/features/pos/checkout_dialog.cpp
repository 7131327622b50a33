/*
 * Builds the payment dialog: the way to pay, the fields that way needs, the change, and for an
 * employee allowed one a discount with its reason. Every edit recomputes a CheckoutAmounts from
 * mode_ and the fields' text, and refresh() writes its figures into the labels and shows the
 * fields the mode needs. Choosing a mode or changing the discount may first refill the cash or
 * cashless field with the amount due. Completing passes the computed amounts to the view model's
 * checkout, keeps the sale it returns and accepts the dialog.
 */
#include "ui/features/pos/checkout_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors/format_exception.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/pos_view_model.h"

namespace kavro {

namespace {

// Every amount field is named and hinted for number input the same way; the hint shapes the input
// method only, and the text is still read by the amount parsing.
QLineEdit* amountField(const QString& name) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// A caption above a field, with the explanatory line under it.
QWidget* fieldBlock(const QString& caption, QLineEdit* field, QLabel* hint) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = textLabel(caption, {});
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    if (hint != nullptr) layout->addWidget(hint);
    return block;
}

// Amounts put into fields use the field text form rather than the label form, since compute later
// reads them back from those fields.
QString plainAmount(Money amount) { return moneyFieldText(amount); }

}  // namespace

CheckoutDialog::CheckoutDialog(PosViewModel& pos, const Employee& employee, QWidget* parent)
    : QDialog(parent),
      pos_(pos),
      employee_(employee),
      mayDiscount_(employee.can(EmployeePermissions::giveDiscount)),
      totalDue_(textLabel({}, QStringLiteral("checkoutTotalDue"), 2.2, true)),
      withoutDiscount_(hintLabel({}, QStringLiteral("checkoutWithoutDiscount"))),
      modes_(new SegmentedSelector),
      cashless_(amountField(QStringLiteral("cashlessField"))),
      cash_(amountField(QStringLiteral("cashField"))),
      cashDueHint_(hintLabel({}, QStringLiteral("cashDueHint"))),
      change_(textLabel({}, QStringLiteral("changeValue"), 1.1, true)),
      complete_(new QPushButton(AppIcons::icon(AppIcons::Kind::check, AppTheme::onPrimary()),
                                QStringLiteral("Завершить продажу"))) {
    setObjectName(QStringLiteral("checkoutDialog"));
    setWindowTitle(QStringLiteral("Оплата"));
    setModal(true);

    modes_->addSegment(QStringLiteral("cash"), QStringLiteral("Наличные"), AppIcons::Kind::banknotes);
    modes_->addSegment(QStringLiteral("card"), QStringLiteral("Карта"), AppIcons::Kind::card);
    modes_->addSegment(QStringLiteral("mixed"), QStringLiteral("Обе"), AppIcons::Kind::split);
    modes_->setObjectName(QStringLiteral("paymentMode"));

    cashlessBlock_ = fieldBlock(QStringLiteral("Картой, ₽"), cashless_,
                                hintLabel(QStringLiteral("Остальное покупатель платит наличными")));
    cashBlock_ = fieldBlock(QStringLiteral("Получено наличными, ₽"), cash_, cashDueHint_);

    auto* frame = new DialogFrame(*this, 420);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    layout->addWidget(totalDue_);
    layout->addWidget(withoutDiscount_);
    layout->addWidget(modes_);
    layout->addWidget(cashlessBlock_);
    layout->addWidget(cashBlock_);
    changeRow_ = new QWidget;
    QHBoxLayout* changeLine = figureRow(QStringLiteral("Сдача"), change_);
    changeLine->setContentsMargins(0, 0, 0, 0);
    changeRow_->setLayout(changeLine);
    layout->addWidget(changeRow_);

    if (mayDiscount_) {
        discount_ = amountField(QStringLiteral("discountField"));
        reason_ = new QLineEdit;
        reason_->setObjectName(QStringLiteral("discountReasonField"));
        reasonBlock_ = fieldBlock(QStringLiteral("Причина скидки"), reason_,
                                  hintLabel(QStringLiteral("Останется в журнале действий")));
        layout->addWidget(divider());
        layout->addWidget(fieldBlock(QStringLiteral("Скидка на чек, ₽"), discount_,
                                     hintLabel(QStringLiteral("Цена товара в каталоге не изменится"))));
        layout->addWidget(reasonBlock_);
        // Only the discount field has its own handler, since in cash mode a new discount must also
        // move the cash received to the new total due.
        connect(discount_, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { discountEdited(); }); });
    }

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("checkoutCancel"));
    complete_->setObjectName(QStringLiteral("completeSaleButton"));
    complete_->setProperty("filled", true);
    // A way to pay with fewer fields leaves its room above the buttons, which stay put.
    layout->addStretch(1);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, complete_}));
    // Opened as high as with both ways' fields, so that choosing another way moves neither the
    // dialog nor its buttons under the cashier's pointer.
    frame->setTallestForm([this](bool tallest) { showFieldsOf(tallest ? QStringLiteral("mixed") : mode_); });
    // The cart stays as it was and nothing is recorded before the sale: Escape takes the cashier
    // back to the till at once, without a question between a customer and the next good.
    frame->setAsksBeforeClosing(false);

    connect(modes_, &SegmentedSelector::valueChosen, this,
            [this](const QString& mode) { guarded(this, [&] { chooseMode(mode); }); });
    // Cash and cashless edits only recompute; they never rewrite another field, so what the
    // cashier types is not overwritten.
    connect(cash_, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(cashless_, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(complete_, &QPushButton::clicked, this, [this] { guarded(this, [this] { complete(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Cash starts at the cart total, the due with no discount, so a cash sale without change can
    // be completed at once.
    cash_->setText(plainAmount(pos_.totalMoney()));
    refresh();
    // The cash field takes the focus as the dialog is shown, in cash mode.
    DialogTyping::install(*this, nullptr, complete_);
}

void CheckoutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only cash mode has a field to take; selecting its text lets the cashier type the amount
    // received over the prefilled total.
    if (mode_ == QLatin1String("cash")) {
        cash_->setFocus();
        cash_->selectAll();
    }
}

// Reads mode_ and the fields as they stand at each call; without a discount field the empty text
// and mayDiscount_ both give a zero discount.
CheckoutAmounts CheckoutDialog::amounts() const {
    return CheckoutAmounts::compute(mode_, pos_.totalMoney(), cash_->text(), cashless_->text(),
                                    discount_ != nullptr ? discount_->text() : QString(), mayDiscount_);
}

void CheckoutDialog::chooseMode(const QString& mode) {
    mode_ = mode;
    // Taken after mode_ is set; the due depends only on the total and discount, so it is the same
    // in every mode.
    const Money due = amounts().totalDue;
    // Switching to mixed with an empty cashless field puts the whole due on the card and zero in
    // cash; a cashless amount already typed is kept. Example: due 1500 gives cashless 1500, cash
    // 0.
    if (mode == QLatin1String("mixed") && cashless_->text().isEmpty()) {
        cashless_->setText(plainAmount(due));
        cash_->setText(plainAmount(Money::zero));
    } else if (mode == QLatin1String("cash")) {
        cash_->setText(plainAmount(due));
    }
    refresh();
}

void CheckoutDialog::discountEdited() {
    // Example: total 1000, discount 100 rewrites cash to 900; in mixed mode the typed amounts
    // stay. Setting the text also fires the cash field's own refresh.
    if (mode_ == QLatin1String("cash")) cash_->setText(plainAmount(amounts().totalDue));
    refresh();
}

void CheckoutDialog::refresh() {
    const CheckoutAmounts a = amounts();
    totalDue_->setText(moneyText(a.totalDue));
    withoutDiscount_->setText(QStringLiteral("без скидки ") + moneyText(a.cartTotal));
    // Any nonzero discount, a negative one too, shows the pre-discount total and the reason block
    // below.
    withoutDiscount_->setVisible(a.discount != Money::zero);
    modes_->setValue(mode_);
    cashDueHint_->setText(QStringLiteral("Наличными нужно ") + moneyText(a.cashDue));
    change_->setText(moneyText(a.change));
    showFieldsOf(mode_);
    if (reasonBlock_ != nullptr) reasonBlock_->setVisible(a.discount != Money::zero);
}

void CheckoutDialog::showFieldsOf(const QString& mode) {
    const bool mixed = mode == QLatin1String("mixed");
    cashlessBlock_->setVisible(mixed);
    cashBlock_->setVisible(mode != QLatin1String("card"));
    // The cash-due hint matters only when part goes on the card; in cash mode the cash field
    // starts at the due itself.
    cashDueHint_->setVisible(mixed);
    // Without a cash part there is nothing to give back.
    changeRow_->setVisible(mode != QLatin1String("card"));
}

void CheckoutDialog::complete() {
    // A second press or Enter while the sale is being written, or after it was, sells nothing.
    if (!complete_->isEnabled()) return;
    const CheckoutAmounts a = amounts();
    // A field that counts as zero in the figures while unreadable must not reach the sale.
    if (!a.readable) throw FormatException(kUnreadableMoney);
    // Empty when the employee has no discount right, as reason_ was never built.
    const std::string reason = reason_ != nullptr ? reason_->text().toStdString() : std::string();
    // Disabled before checkout, so a press arriving during the call returns at the check above; it
    // is enabled again only if checkout throws, and the exception goes on to the caller.
    complete_->setEnabled(false);
    try {
        sale_ = pos_.checkout(a.cashReceived, a.cashless, a.discount, reason, employee_);
    } catch (...) {
        complete_->setEnabled(true);
        throw;
    }
    // sale_ is set before accept(), so a caller reading sale() after an accepted dialog finds it.
    accept();
}

}  // namespace kavro
