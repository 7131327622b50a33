/*
 * Builds the modal dialog that records cash put into or taken out of the till outside a sale, and
 * shows the cash on hand. The selector's segment values are the movement type codes, so the chosen
 * segment goes straight to moveCash as the type. The on-hand card is refilled each time the view
 * model reports a change, so it follows the till while the dialog is open. Recording reads the
 * amount, writes the movement, closes the dialog and only then shows the success message on the
 * parent page.
 */
#include "ui/features/pos/cash_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/models/movement_codes.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/metric_card.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/pos_view_model.h"

namespace kavro {

CashDialog::CashDialog(PosViewModel& pos, const Employee& employee, QWidget* parent)
    : QDialog(parent),
      pos_(pos),
      employee_(employee),
      onHand_(new MetricCard(QStringLiteral("Сейчас в кассе"), {}, AppIcons::Kind::wallet)),
      type_(new SegmentedSelector),
      amount_(new QLineEdit),
      comment_(new QLineEdit) {
    setObjectName(QStringLiteral("cashDialog"));
    setWindowTitle(QStringLiteral("Наличные в кассе"));
    setModal(true);
    onHand_->setObjectName(QStringLiteral("cashOnHandCard"));
    type_->setObjectName(QStringLiteral("cashOperation"));
    // Each segment's value is the movement code itself: record() passes it to moveCash as the type
    // and compares it with the collection code to choose its message.
    type_->addSegment(QString::fromLatin1(CashMovementType::collection), QStringLiteral("Инкассация"),
                      AppIcons::Kind::arrowUp);
    type_->addSegment(QString::fromLatin1(CashMovementType::deposit), QStringLiteral("Внесение"),
                      AppIcons::Kind::arrowDown);
    amount_->setObjectName(QStringLiteral("cashAmountField"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    comment_->setObjectName(QStringLiteral("cashCommentField"));

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cashCancel"));
    auto* record = new QPushButton(QStringLiteral("Записать"));
    record->setObjectName(QStringLiteral("cashRecordButton"));
    record->setProperty("filled", true);

    auto* frame = new DialogFrame(*this, 400);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(10);
    layout->addWidget(onHand_);
    layout->addWidget(type_);
    layout->addWidget(textLabel(QStringLiteral("Сумма, ₽"), {}));
    layout->addWidget(amount_);
    layout->addWidget(textLabel(QStringLiteral("Комментарий"), {}));
    layout->addWidget(comment_);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, record}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(record, &QPushButton::clicked, this, [this] { guarded(this, [this] { this->record(); }); });
    connect(&pos_, &PosViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
    DialogTyping::install(*this, amount_, record);
}

// Runs at construction and on every change signal; it reads the "onHand" entry of the view model's
// cash figures.
void CashDialog::refresh() { onHand_->setValue(moneyText(pos_.cash().at("onHand"))); }

void CashDialog::record() {
    const QString type = type_->value();
    // The amount is read first; if it does not read, or moveCash throws, neither accept() nor the
    // message is reached, so the dialog stays open with what was typed.
    pos_.moveCash(requireTypedMoney(amount_->text()), employee_, comment_->text().toStdString(), type.toStdString());
    // The message belongs to the page's window, which stays once this dialog is gone.
    QWidget* page = parentWidget() != nullptr ? parentWidget() : this;
    accept();
    // Any value other than the collection code, here the deposit, reports a deposit.
    showSuccess(page, type == QString::fromLatin1(CashMovementType::collection) ? QStringLiteral("Инкассация записана")
                                                                                : QStringLiteral("Внесение записано"));
}

}  // namespace kavro
