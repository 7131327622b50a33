/*
 * Records a money operation on a supplier's account. The kind comes from a combo box whose items
 * carry SupplierPaymentKind values as ints, and the way to pay is chosen by segment key; the
 * amount, a comment and a date complete the entry. Two notes show or hide with the kind and the
 * way to pay, and the frame can also ask for every note at once to size itself. record checks for
 * a signed-in employee, passes everything to SuppliersViewModel::pay, reports success on the
 * parent widget and closes.
 */
#include "ui/features/suppliers/supplier_payment_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "domain/partners/supplier_payment_kind.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/date_choice.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

namespace {

QLabel* muted(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("muted", true);
    return label;
}

}  // namespace

// The dialog keeps its own copy of the supplier, used here for its name and id.
SupplierPaymentDialog::SupplierPaymentDialog(SuppliersViewModel& suppliers, SessionViewModel& session,
                                             const Supplier& supplier, QWidget* parent)
    : QDialog(parent),
      suppliers_(suppliers),
      session_(session),
      supplier_(supplier),
      kind_(new QComboBox),
      amount_(new QLineEdit),
      method_(new SegmentedSelector),
      cashNote_(muted(QStringLiteral("Сумма спишется из кассы магазина"), "supplierCashNote")),
      comment_(new QLineEdit),
      adjustmentNote_(muted(QStringLiteral("Для корректировки обоснование обязательно"), "supplierAdjustmentNote")),
      date_(nullptr),
      record_(new QPushButton(QStringLiteral("Записать"))),
      opened_(AppClock().now()) {
    setObjectName(QStringLiteral("supplierPaymentDialog"));
    const QString title = QStringLiteral("Расчёты · ") + QString::fromStdString(supplier.name());
    setWindowTitle(title);

    kind_->setObjectName(QStringLiteral("supplierPaymentKind"));
    // Each item's data is the kind as an int, cast back in showNotes and record.
    kind_->addItem(QStringLiteral("Оплата поставщику"), int(SupplierPaymentKind::payment));
    kind_->addItem(QStringLiteral("Аванс поставщику"), int(SupplierPaymentKind::advance));
    kind_->addItem(QStringLiteral("Возврат денег от поставщика"), int(SupplierPaymentKind::refund));
    kind_->addItem(QStringLiteral("Корректировка расчётов"), int(SupplierPaymentKind::adjustment));
    amount_->setObjectName(QStringLiteral("supplierPaymentAmount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    method_->setObjectName(QStringLiteral("supplierPaymentMethod"));
    // The segment keys are what showNotes compares against and what pay receives as the method.
    method_->addSegment(QStringLiteral("bank"), QStringLiteral("Со счёта"), AppIcons::Kind::wallet);
    method_->addSegment(QStringLiteral("cash"), QStringLiteral("Наличные"), AppIcons::Kind::banknotes);
    method_->addSegment(QStringLiteral("card"), QStringLiteral("Карта"), AppIcons::Kind::card);
    comment_->setObjectName(QStringLiteral("supplierPaymentComment"));
    // The payment time is the moment the dialog opened, until another day is chosen.
    date_ = new DateChoice(QStringLiteral("Дата: "), opened_);
    date_->setObjectName(QStringLiteral("supplierPaymentDate"));

    // Any change of kind or way to pay shows only the notes of the new choice.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { updateNotes(); });
    connect(method_, &SegmentedSelector::valueChosen, this, [this] { updateNotes(); });

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("supplierPaymentCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    record_->setObjectName(QStringLiteral("supplierPaymentRecord"));
    record_->setProperty("filled", true);
    connect(record_, &QPushButton::clicked, this, [this] { guarded(this, [this] { record(); }); });

    auto* frame = new DialogFrame(*this, 440);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(8);
    layout->addWidget(muted(QStringLiteral("Операция"), "supplierPaymentKindLabel"));
    layout->addWidget(kind_);
    layout->addWidget(muted(QStringLiteral("Сумма, ₽"), "supplierPaymentAmountLabel"));
    layout->addWidget(amount_);
    layout->addWidget(method_);
    layout->addWidget(cashNote_);
    layout->addWidget(muted(QStringLiteral("Комментарий"), "supplierPaymentCommentLabel"));
    layout->addWidget(comment_);
    layout->addWidget(adjustmentNote_);
    layout->addWidget(date_);
    // An operation or a way to pay with fewer notes leaves its room above the buttons, which stay put.
    layout->addStretch(1);
    frame->setButtons(actionRow({cancel, record_}));
    // Opened as high as with every note shown, so that a choice moves neither the dialog nor
    // «Записать» under the pointer.
    frame->setTallestForm([this](bool tallest) { showNotes(tallest); });
    // Sets the notes for the initial kind and way to pay.
    updateNotes();
    amount_->setFocus();
}

void SupplierPaymentDialog::updateNotes() { showNotes(false); }

void SupplierPaymentDialog::showNotes(bool all) {
    const auto kind = static_cast<SupplierPaymentKind::Value>(kind_->currentData().toInt());
    // The cash note shows only for cash with a payment or an advance; a refund or an adjustment in
    // cash hides it.
    cashNote_->setVisible(all || (method_->value() == QStringLiteral("cash") &&
                                  (kind == SupplierPaymentKind::payment || kind == SupplierPaymentKind::advance)));
    // The adjustment note shows for an adjustment only.
    adjustmentNote_->setVisible(all || kind == SupplierPaymentKind::adjustment);
}

void SupplierPaymentDialog::record() {
    // Checked before the button is disabled, so this failure leaves the dialog as it was.
    if (!session_.employee()) throw FormatException("Войдите в программу");
    const auto kind = static_cast<SupplierPaymentKind::Value>(kind_->currentData().toInt());
    // The chosen instant is read before the write starts.
    const Instant paidAt = date_->chosen();
    // One write per click, however fast the clicks come.
    record_->setEnabled(false);
    try {
        // The amount is parsed inside the try, so a bad amount also re-enables the button before
        // its exception goes on.
        suppliers_.pay(requireTypedMoney(amount_->text()), session_.employee()->id(), kind,
                       method_->value().toStdString(), comment_->text().toStdString(), paidAt, supplier_.id());
    } catch (...) {
        record_->setEnabled(true);
        throw;
    }
    // Success is shown on the parent, since this dialog closes right after.
    showSuccess(parentWidget(), QStringLiteral("Операция записана"));
    accept();
}

}  // namespace kavro
