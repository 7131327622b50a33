/*
 * Shows a completed sale in a modal dialog: each sold line with its quantity, unit price and
 * amount, then the total, the change when there is any, and a notice, with a print button and a
 * done button. The constructor builds everything once from the Sale and from the SaleDetails the
 * dialog keeps. The lines go in the frame's scrolling body and the rest in its fixed foot.
 * Printing hands the kept details to the ReceiptService and can be repeated, while Done accepts
 * the dialog.
 */
#include "ui/features/pos/receipt_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/services/printing/receipt_service.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

namespace {

// A value the row cannot give as a number counts as 0.0, so such a line shows a zero amount and
// does not stop the dialog.
double realOf(const SqlRow& row, const char* key) { return row[key].toDouble().value_or(0.0); }

// The amount is worked out here as qty times price, not read from the row: qty 1.5 at price 200
// shows "1.5 × 200" under the name and 300 on the right.
QWidget* itemRow(const SqlRow& item) {
    const double qty = realOf(item, "qty");
    const double price = realOf(item, "price");
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("receiptLine"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* name = textLabel(QString::fromStdString(item["name"].text()), QStringLiteral("receiptLineName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(hintLabel(quantityWithUnit(qty, item["unit"].text()) + QStringLiteral(" × ") + money(price),
                               QStringLiteral("receiptLineQty")));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addLayout(texts, 1);
    // Aligned to the top so the amount stays level with the first line of a name that wraps.
    layout->addWidget(textLabel(money(qty * price), QStringLiteral("receiptLineAmount")), 0, Qt::AlignTop);
    return row;
}

}  // namespace

ReceiptDialog::ReceiptDialog(const Sale& sale, SaleDetails details, ReceiptService& receipts, QWidget* parent)
    : QDialog(parent), details_(std::move(details)), receipts_(receipts) {
    setObjectName(QStringLiteral("receiptDialog"));
    // The same text serves as the window title and as the heading beside the check icon.
    const QString title = QStringLiteral("Продажа №") + QString::number(sale.id()) + QStringLiteral(" завершена");
    setWindowTitle(title);
    setModal(true);

    auto* check = plainLabel();
    check->setPixmap(AppIcons::icon(AppIcons::Kind::check, QColor(0x2E, 0x7D, 0x32)).pixmap(28, 28));
    auto* head = new QHBoxLayout;
    head->addWidget(check);
    head->addWidget(textLabel(title, QStringLiteral("receiptTitle"), 1.3, true), 1);

    auto* print = new QPushButton(AppIcons::icon(AppIcons::Kind::printer, AppTheme::primary()),
                                  QStringLiteral("Печать товарного чека"));
    print->setObjectName(QStringLiteral("printReceiptButton"));
    auto* done = new QPushButton(QStringLiteral("Готово"));
    done->setObjectName(QStringLiteral("receiptDoneButton"));
    done->setProperty("filled", true);

    // The lines scroll; the total, the small print and the buttons stay in view below them.
    auto* frame = new DialogFrame(*this, 480);
    frame->head()->addLayout(head);
    QVBoxLayout* lines = frame->body();
    lines->setSpacing(0);
    for (const SqlRow& item : details_.items) lines->addWidget(itemRow(item));
    lines->addStretch(1);
    QVBoxLayout* foot = frame->foot();
    foot->addWidget(divider());
    foot->addLayout(figureRow(QStringLiteral("Итого"),
                              textLabel(money(sale.total()), QStringLiteral("receiptTotal"), 1.0, true), true));
    // Compared as Money and shown from changeDue(); a sale paid exactly shows no change row at
    // all.
    if (sale.changeDueMoney() > Money::zero) {
        foot->addLayout(
            figureRow(QStringLiteral("Сдача"), textLabel(money(sale.changeDue()), QStringLiteral("receiptChange"))));
    }
    foot->addWidget(
        hintLabel(QStringLiteral("Товарный чек — не является кассовым чеком. Программа не фискализирует продажи.")));
    frame->setButtons(actionRow({print, done}));

    // print() never closes the dialog, so the button can be pressed again for another copy.
    connect(print, &QPushButton::clicked, this, [this] { guarded(this, [this] { this->print(); }); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts on Done, not on the print button.
    done->setFocus();
}

// Always the details kept since construction, so every press prints the same lines.
void ReceiptDialog::print() { receipts_.printReceipt(details_); }

}  // namespace kavro
