/*
 * Shows one supplier's account as figures, the newest lines of its reconciliation statement, and
 * buttons to print the act, open the card and record a payment. The constructor builds the frame,
 * heading and buttons once. rebuild replaces only the content widget inside body_, reading the
 * account and statement afresh from SuppliersViewModel by supplier_'s id. Whenever the view model
 * reports a change, the held copy of the supplier is refreshed from its list, the heading and
 * window title follow, and the content is rebuilt. Printing fetches the settings and the full
 * statement at the moment of the click.
 */
#include "ui/features/suppliers/supplier_account_dialog.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/repositories/settings/settings_repository.h"
#include "data/services/printing/form_print_service.h"
#include "domain/documents/form_builder.h"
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
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

namespace {

// The name that goes into documents, or the short one while there is none.
QString titleOf(const Supplier& supplier) {
    const std::string& fullName = supplier.requisites().fullName();
    return QString::fromStdString(fullName.empty() ? supplier.name() : fullName);
}

}  // namespace

SupplierAccountDialog::SupplierAccountDialog(SuppliersViewModel& suppliers, SessionViewModel& session,
                                             FormPrintService& forms, SettingsRepository& settings,
                                             const Supplier& supplier, QWidget* parent)
    : QDialog(parent),
      suppliers_(suppliers),
      session_(session),
      forms_(forms),
      settings_(settings),
      supplier_(supplier),
      body_(nullptr),
      title_(new HeadingLabel(titleOf(supplier), 1.3)) {
    setObjectName(QStringLiteral("supplierAccountDialog"));
    // The window title is taken from the heading, and the change handler below updates both in the
    // same order, so the two show the same name.
    setWindowTitle(title_->text());
    title_->setObjectName(QStringLiteral("supplierAccountTitle"));
    // A full name of a hundred letters wraps rather than widening the dialog past the window.
    title_->setWordWrap(true);

    auto* act =
        new QPushButton(AppIcons::icon(AppIcons::Kind::printer, AppTheme::primary()), QStringLiteral("Акт сверки"));
    act->setObjectName(QStringLiteral("supplierActButton"));
    auto* card = new QPushButton(QStringLiteral("Реквизиты"));
    card->setObjectName(QStringLiteral("supplierCardButton"));
    auto* pay =
        new QPushButton(AppIcons::icon(AppIcons::Kind::payment, AppTheme::onPrimary()), QStringLiteral("Оплата"));
    pay->setObjectName(QStringLiteral("supplierPayButton"));
    pay->setProperty("filled", true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("supplierAccountClose"));
    connect(act, &QPushButton::clicked, this, [this] { guarded(this, [this] { printAct(); }); });
    // Each child dialog is built from supplier_ as it stands at the click, so one opened after an
    // edit starts from the refreshed copy.
    connect(card, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { openDialog(this, new SupplierDialog(suppliers_, supplier_, this)); }); });
    connect(pay, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { openDialog(this, new SupplierPaymentDialog(suppliers_, session_, supplier_, this)); });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* frame = new DialogFrame(*this, 600);
    frame->head()->addWidget(title_);
    body_ = frame->body();
    frame->setButtons(actionRow({act, card, pay, close}));

    // The loop runs over the whole list and copies every supplier with a matching id. If none
    // matches, supplier_ keeps its last value and its id is still used for the figures.
    connect(&suppliers_, &SuppliersViewModel::changed, this, [this] {
        guarded(this, [this] {
            for (const Supplier& s : suppliers_.suppliers()) {
                if (s.id() == supplier_.id()) supplier_ = s;
            }
            // The requisites may have been edited from this dialog.
            title_->setText(titleOf(supplier_));
            setWindowTitle(title_->text());
            rebuild();
        });
    });
    // The first build, which needs body_ to have been taken from the frame just above.
    rebuild();
}

void SupplierAccountDialog::rebuild() {
    // On the first build content_ is still null. Afterwards the previous content is passed to
    // discardLater before its replacement goes into body_.
    discardLater(content_);
    content_ = new QWidget;
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    const SupplierAccount account = suppliers_.accountOf(supplier_.id());
    // Adds one row of a caption and the amount as text. The value label is named after name and
    // the row's first item, taken to be the caption, gets "Label" appended, e.g. accountPaid and
    // accountPaidLabel.
    const auto figure = [rows](const QString& label, Money amount, const char* name, bool bold = false) {
        auto* value = textLabel(moneyText(amount), QString::fromLatin1(name));
        QHBoxLayout* row = figureRow(label, value, bold);
        row->itemAt(0)->widget()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        rows->addLayout(row);
    };
    // Receipts and payments always show; returns, advances and adjustments show only when not
    // zero. Returns, payments and advances are shown negated, while adjustments keep their own
    // sign.
    figure(QStringLiteral("Поступило товара"), account.receiptsMoney(), "accountReceipts");
    if (account.returnsMoney() != Money::zero) {
        figure(QStringLiteral("Возвращено поставщику"), -account.returnsMoney(), "accountReturns");
    }
    figure(QStringLiteral("Оплачено"), -account.paymentsMoney(), "accountPaid");
    if (account.advancesMoney() != Money::zero)
        figure(QStringLiteral("Авансы"), -account.advancesMoney(), "accountAdvances");
    if (account.adjustmentsMoney() != Money::zero) {
        figure(QStringLiteral("Корректировки"), account.adjustmentsMoney(), "accountAdjustments");
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    rows->addWidget(line);
    const Money balance = account.balanceMoney();
    // The balance's sign picks the caption, and the amount is shown as non-negative under the name
    // accountBalance: 1500 gives "Долг магазина" 1500, -300 gives "Аванс у поставщика" 300, and
    // zero gives "Расчёты закрыты".
    if (balance > Money::zero) {
        figure(QStringLiteral("Долг магазина"), balance, "accountBalance", true);
    } else if (balance < Money::zero) {
        figure(QStringLiteral("Аванс у поставщика"), -balance, "accountBalance", true);
    } else {
        // Nothing owed either way is no advance.
        figure(QStringLiteral("Расчёты закрыты"), balance, "accountBalance", true);
    }
    // The overdue line appears only for a positive overdue amount, with the oldest due date
    // appended when the account has one.
    if (account.overdueMoney() > Money::zero) {
        QString text = QStringLiteral("Просрочено ") + moneyText(account.overdueMoney());
        if (account.oldestDue()) text += QStringLiteral(", с ") + dateText(*account.oldestDue());
        auto* overdue = textLabel(text, QStringLiteral("accountOverdue"));
        AppTheme::setRole(*overdue, "tone", QStringLiteral("error"));
        rows->addWidget(overdue);
    }

    rows->addWidget(new HeadingLabel(QStringLiteral("Акт сверки"), 1.1));
    const SupplierStatement statement = suppliers_.statement(supplier_.id());
    const auto& lines = statement.lines();
    // An empty statement still gets its heading, followed by the empty-text label.
    if (lines.empty())
        rows->addWidget(textLabel(QStringLiteral("Операций за период нет"), QStringLiteral("statementEmpty")));
    // At most shownLines (20) lines are shown, counted from the end of the statement and drawn
    // last first: with 25 lines, indices 24 down to 5 are shown.
    const std::size_t shown = std::min(lines.size(), shownLines);
    for (std::size_t i = 0; i < shown; ++i) {
        const SupplierStatementLine& entry = lines[lines.size() - 1 - i];
        rows->addWidget(statementLine(entry.date(), entry.title(), entry.reference(), entry.debtMoney(),
                                      entry.paidMoney(), entry.balanceMoney(), QStringLiteral("statementLine")));
    }
    auto* note = plainLabel(
        QStringLiteral("Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером."));
    note->setWordWrap(true);
    note->setProperty("muted", true);
    rows->addWidget(note);
    rows->addStretch(1);
    // The content is added to body_ only once it is fully built.
    body_->addWidget(content_);
}

void SupplierAccountDialog::printAct() {
    // Settings are read at each print, so the organization's requisites on the act are the current
    // ones; the same map is then passed to the print service.
    const std::map<std::string, std::string> settings = settings_.getSettings();
    // The act is built from a freshly fetched statement rather than the shown rows, so it is not
    // cut to shownLines.
    const PrintableForm act =
        FormBuilder::reconciliationAct(FormBuilder::partyFrom(supplier_), FormBuilder::organizationFrom(settings),
                                       suppliers_.statement(supplier_.id()));
    forms_.printForm(act, settings);
}

}  // namespace kavro
