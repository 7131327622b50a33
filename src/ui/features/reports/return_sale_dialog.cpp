/*
 * Builds the confirmation shown before a whole sale is returned. It holds a bold heading that asks
 * about the receipt number, a wrapped body text, and the "Отмена" and "Оформить возврат" buttons,
 * all inside a 420-wide DialogFrame. The body text is also kept in text_, so callers can read it
 * back through text().
 */
#include "ui/features/reports/return_sale_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/models/sale.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ReturnSaleDialog::ReturnSaleDialog(const Sale& sale, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("returnSaleDialog"));
    const QString title = QStringLiteral("Возврат по чеку №%1?").arg(sale.id());
    setWindowTitle(title);
    text_ = QStringLiteral("Все товары из чека вернутся на склад. ");
    // The payout sentence is added only when the payment method is exactly "cash", and it uses the
    // formatted sale total. For any other method the text stays as the stock sentence, which ends
    // in a space.
    if (sale.paymentMethod() == "cash") text_ += QStringLiteral("Из кассы будет выдано ") + money(sale.total()) + '.';

    auto* heading = plainLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont bold = heading->font();
    // The heading is 1.2 times the label's default point size and bold. Its object name lets the
    // style sheet find it as a dialog title.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    bold.setBold(true);
    heading->setFont(bold);
    auto* body = plainLabel(text_);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);

    auto* buttons = new DialogButtons(*this, QStringLiteral("Отмена"), "returnCancel",
                                      QStringLiteral("Оформить возврат"), "returnConfirm");

    auto* frame = new DialogFrame(*this, 420);
    QVBoxLayout* layout = frame->body();
    layout->addWidget(heading);
    layout->addWidget(body);
    frame->setButtons(buttons);
}

}  // namespace kavro
