/*
 * Dialog that records one paid insurance contribution through TaxesViewModel. It has an amount
 * field, a free comment and a payment date, which is preset to the clock's current time. Saving
 * reads the amount, passes all three values to recordContribution, and closes the dialog with
 * accept only after that call returns.
 */
#include "ui/features/taxes/contribution_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/time/app_clock.h"
#include "ui/core/widgets/date_choice.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/money_field.h"
#include "ui/view_models/taxes_view_model.h"

namespace kavro {

ContributionDialog::ContributionDialog(TaxesViewModel& taxes, QWidget* parent)
    : QDialog(parent),
      taxes_(taxes),
      amount_(new MoneyField(QStringLiteral("contributionAmountField"))),
      note_(new QLineEdit),
      paidAt_(new DateChoice(QStringLiteral("Дата оплаты: "), AppClock().now())) {
    setObjectName(QStringLiteral("contributionDialog"));
    const QString title = QStringLiteral("Уплаченный страховой взнос");
    setWindowTitle(title);
    note_->setObjectName(QStringLiteral("contributionNoteField"));

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("contributionCancel"));
    auto* save = new QPushButton(QStringLiteral("Записать"));
    save->setObjectName(QStringLiteral("contributionRecord"));
    save->setProperty("filled", true);

    auto* frame = new DialogFrame(*this, 400);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(6);
    layout->addSpacing(6);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(6);
    addLabelled(fields, QStringLiteral("Сумма, ₽"), amount_);
    addLabelled(fields, QStringLiteral("Комментарий"), note_,
                QStringLiteral("Например: фиксированный взнос за 3 квартал"));
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addWidget(paidAt_);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, save}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The save runs inside guarded, and accept comes after recordContribution, so if that call
    // leaves by exception the dialog stays open with its input.
    connect(save, &QPushButton::clicked, this, [this] { guarded(this, [this] { record(); }); });
}

void ContributionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base show, so typing starts in the amount field.
    amount_->setFocus();
}

void ContributionDialog::record() {
    const std::optional<Money> amount = amount_->value();
    // If the field gives no amount, nothing is recorded and the dialog stays open. The comment may
    // be empty and is passed on as UTF-8.
    if (!amount) return;
    taxes_.recordContribution(*amount, note_->text().toStdString(), paidAt_->chosen());
    accept();
}

}  // namespace kavro
