/*
 * Shows one customer's account: a balance headline, the credit left when a limit is set, and the
 * latest statement lines in reverse order. Below them are buttons to edit the customer, take a
 * payment or close. The content is a single widget that rebuild discards and builds anew from
 * CustomersViewModel. That happens first in the constructor, then on every changed signal, after
 * the copy held in customer_ is refreshed.
 */
#include "ui/features/customers/customer_account_dialog.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/statement_line.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/view_models/customers_view_model.h"

namespace kavro {

CustomerAccountDialog::CustomerAccountDialog(CustomersViewModel& customers, SessionViewModel& session,
                                             const Customer& customer, QWidget* parent)
    : QDialog(parent), customers_(customers), session_(session), customer_(customer) {
    setObjectName(QStringLiteral("customerAccountDialog"));
    // The customer's name titles both the window and the frame.
    const QString title = QString::fromStdString(customer.name());
    setWindowTitle(title);

    auto* edit = new QPushButton(QStringLiteral("Изменить"));
    edit->setObjectName(QStringLiteral("customerEditButton"));
    auto* receive =
        new QPushButton(AppIcons::icon(AppIcons::Kind::payment, AppTheme::onPrimary()), QStringLiteral("Приём денег"));
    receive->setObjectName(QStringLiteral("customerReceiveButton"));
    receive->setProperty("filled", true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("customerAccountClose"));
    connect(edit, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { openDialog(this, new CustomerDialog(customers_, customer_, this)); }); });
    connect(receive, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { openDialog(this, new CustomerPaymentDialog(customers_, session_, customer_, this)); });
    });
    // Closing accepts the dialog; it holds no edits of its own.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* frame = new DialogFrame(*this, 580);
    frame->setTitle(title);
    body_ = frame->body();
    frame->setButtons(actionRow({edit, receive, close}));

    connect(&customers_, &CustomersViewModel::changed, this, [this] {
        guarded(this, [this] {
            // Finds the customer by id in the fresh list. If the customer is no longer there, the
            // old copy stays and the account is rebuilt from it.
            for (const Customer& c : customers_.customers()) {
                if (c.id() == customer_.id()) customer_ = c;
            }
            rebuild();
        });
    });
    rebuild();
}

void CustomerAccountDialog::rebuild() {
    // The previous content widget goes to discardLater, and a new one is built from scratch.
    discardLater(content_);
    content_ = new QWidget;
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    const CustomerAccount account = customers_.accountOf(customer_.id());
    const Money balance = account.balanceMoney();
    // A positive balance is money owed, shown as "Должен". A negative one is an advance, shown
    // with its sign flipped: a balance of -500 reads "Аванс" followed by moneyText of 500. Zero
    // reads "Расчёты закрыты".
    const QString headline = balance > Money::zero   ? QStringLiteral("Должен ") + moneyText(balance)
                             : balance < Money::zero ? QStringLiteral("Аванс ") + moneyText(-balance)
                                                     : QStringLiteral("Расчёты закрыты");
    auto* top = new HeadingLabel(headline, 1.1);
    top->setObjectName(QStringLiteral("customerHeadline"));
    rows->addWidget(top);
    // The credit line appears only for a limit above zero; a customer without one gets no line.
    if (customer_.creditLimitMoney() > Money::zero) {
        rows->addWidget(textLabel(QStringLiteral("Доступно в долг: ") + moneyText(account.availableCreditMoney()) +
                                      QStringLiteral(" из ") + moneyText(customer_.creditLimitMoney()),
                                  QStringLiteral("customerAvailableCredit")));
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    rows->addWidget(line);

    const std::vector<CustomerStatementLine> lines = customers_.statement(customer_.id());
    // An empty statement gets a placeholder, and the loop below then adds nothing.
    if (lines.empty())
        rows->addWidget(textLabel(QStringLiteral("Операций пока нет"), QStringLiteral("customerStatementEmpty")));
    // Caps the count at shownLines: of 30 lines with a cap of 10, only 10 are drawn.
    const std::size_t shown = std::min(lines.size(), shownLines);
    for (std::size_t i = 0; i < shown; ++i) {
        // Walks from the end, reversing the model's order: i = 0 takes lines[size - 1].
        const CustomerStatementLine& entry = lines[lines.size() - 1 - i];
        rows->addWidget(statementLine(entry.date(), entry.title(), entry.reference(), entry.chargedMoney(),
                                      entry.paidMoney(), entry.balanceMoney(),
                                      QStringLiteral("customerStatementLine")));
    }
    rows->addStretch(1);
    // Each rebuild appends the fresh content to the frame's body.
    body_->addWidget(content_);
}

}  // namespace kavro
