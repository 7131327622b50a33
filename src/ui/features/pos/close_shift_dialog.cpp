/*
 * Builds the shift closing dialog: the current shift's cash figures, a field for the counted cash,
 * the expected amount and difference shown only on request, a cashier comment and the close
 * button. With no open shift it shows a single notice and builds nothing else, leaving counted_
 * null so that refresh() returns at once. Each edit of the count reruns refresh(), which rereads
 * the shift report and recomputes the difference. Closing passes the count and comment to the
 * session view model and, on success, accepts and reports the difference on the parent page.
 */
#include "ui/features/pos/close_shift_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/errors/format_exception.h"
#include "domain/reports/shift_report.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// Defaults to zero for the labels that refresh() fills in later.
QLabel* valueLabel(const QString& name, Money amount = Money::zero) { return textLabel(moneyText(amount), name); }

// The count as typed; none for an empty or unreadable text, which must not pass for zero.
std::optional<Money> countOf(const QLineEdit& field) { return Money::tryParse(field.text().toStdString()); }

}  // namespace

CloseShiftDialog::CloseShiftDialog(SessionViewModel& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("closeShiftDialog"));
    setWindowTitle(QStringLiteral("Закрытие смены"));
    setModal(true);
    auto* frame = new DialogFrame(*this, 440);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(8);

    const std::optional<ShiftReport> report = session_.currentShiftReport();
    // Returning here leaves counted_, close_ and the other widgets null; refresh() checks counted_
    // first, and closeShift() is reached only through close_, which then does not exist.
    if (!report) {
        layout->addWidget(textLabel(QStringLiteral("Открытой смены нет"), QStringLiteral("noOpenShift")));
        return;
    }
    struct Figure {
        QString label;
        Money amount;
        const char* name;
        // Shown even at zero: the parts every shift has.
        bool always;
    };
    // Every part of the expected cash is listed, so that the list adds up to it: the cash of
    // customers, suppliers and expenses too, where the shift had any.
    const Figure figures[] = {
        {QStringLiteral("Наличными продано"), report->cashSales(), "shiftCashSales", true},
        {QStringLiteral("По карте"), report->cardTotal(), "shiftCardTotal", true},
        {QStringLiteral("Возвраты"), report->refunds(), "shiftRefunds", true},
        {QStringLiteral("Внесения"), report->deposits(), "shiftDeposits", true},
        {QStringLiteral("Инкассации"), report->collections(), "shiftCollections", true},
        {QStringLiteral("Получено от покупателей"), report->customerReceipts(), "shiftCustomerReceipts", false},
        {QStringLiteral("Выдано покупателям"), report->customerRefunds(), "shiftCustomerRefunds", false},
        {QStringLiteral("Оплачено поставщикам"), report->supplierPayments(), "shiftSupplierPayments", false},
        {QStringLiteral("Вернули поставщики"), report->supplierRefunds(), "shiftSupplierRefunds", false},
        {QStringLiteral("Расходы из кассы"), report->expenses(), "shiftExpenses", false},
        {QStringLiteral("Прочие движения"), report->otherCash(), "shiftOtherCash", false},
        {QStringLiteral("В кассе на начало"), report->openingCash(), "shiftOpeningCash", true},
    };
    for (const Figure& figure : figures) {
        // Parts marked always show even at zero, the others only when nonzero. Example: a shift
        // with no expenses has no expenses row; one with 500 of expenses has it.
        if (figure.always || figure.amount != Money::zero) {
            layout->addLayout(figureRow(figure.label, valueLabel(QString::fromLatin1(figure.name), figure.amount)));
        }
    }
    layout->addWidget(divider());

    counted_ = new QLineEdit;
    counted_->setObjectName(QStringLiteral("countedCashField"));
    counted_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(textLabel(QStringLiteral("Пересчитано наличных в кассе"), {}));
    layout->addWidget(counted_);
    layout->addWidget(hintLabel(QStringLiteral("Пересчитайте деньги и введите фактическую сумму")));

    // The expected figure and difference stay hidden until showExpected_ is pressed or a close
    // fails.
    expectedBlock_ = new QWidget;
    auto* expectedLayout = new QVBoxLayout(expectedBlock_);
    expectedLayout->setContentsMargins(0, 4, 0, 4);
    expected_ = valueLabel(QStringLiteral("expectedCash"));
    expectedLayout->addLayout(figureRow(QStringLiteral("Ожидается по программе"), expected_));
    differenceLabel_ = textLabel({}, QStringLiteral("differenceLabel"));
    difference_ = valueLabel(QStringLiteral("differenceValue"));
    auto* differenceRow = new QHBoxLayout;
    differenceRow->addWidget(differenceLabel_, 1);
    differenceRow->addWidget(difference_);
    expectedLayout->addLayout(differenceRow);
    layout->addWidget(expectedBlock_);

    comment_ = new QLineEdit;
    comment_->setObjectName(QStringLiteral("cashierCommentField"));
    layout->addWidget(textLabel(QStringLiteral("Комментарий кассира"), {}));
    layout->addWidget(comment_);
    layout->addWidget(hintLabel(QStringLiteral("Обязателен, если есть расхождение")));
    layout->addWidget(hintLabel(QStringLiteral("Внутренний отчёт магазина. Не является фискальным Z-отчётом.")));

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("closeShiftCancel"));
    showExpected_ = new QPushButton(QStringLiteral("Показать ожидаемое"));
    showExpected_->setObjectName(QStringLiteral("showExpectedButton"));
    close_ =
        new QPushButton(AppIcons::icon(AppIcons::Kind::stop, AppTheme::onPrimary()), QStringLiteral("Закрыть смену"));
    close_->setObjectName(QStringLiteral("confirmCloseShiftButton"));
    close_->setProperty("filled", true);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, showExpected_, close_}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(showExpected_, &QPushButton::clicked, this, [this] {
        guarded(this, [this] {
            // Showing is one-way: expectedShown_ is never cleared, and refresh() hides the button
            // that set it.
            expectedShown_ = true;
            refresh();
            counted_->setFocus();
        });
    });
    connect(close_, &QPushButton::clicked, this, [this] { guarded(this, [this] { closeShift(); }); });
    connect(counted_, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
    DialogTyping::install(*this, counted_, close_);
}

void CloseShiftDialog::refresh() {
    if (counted_ == nullptr) return;
    // Read again on every refresh rather than kept from construction, so the expected cash follows
    // the session's current figures; with no report it counts as zero.
    const std::optional<ShiftReport> report = session_.currentShiftReport();
    const Money expected = report ? report->expectedCash() : Money::zero;
    const std::optional<Money> counted = countOf(*counted_);
    expectedBlock_->setVisible(expectedShown_);
    showExpected_->setVisible(!expectedShown_);
    expected_->setText(moneyText(expected));
    // Without a readable count there is no difference to show yet.
    const bool hasDifference = counted.has_value();
    // Until the count reads, both difference labels are hidden and keep whatever text they last
    // had.
    differenceLabel_->setVisible(hasDifference);
    difference_->setVisible(hasDifference);
    if (hasDifference) {
        // Example: expected 10 000 and counted 9 500 give -500, labelled Недостача; counted 10 200
        // gives +200, labelled Излишек.
        const Money difference = *counted - expected;
        const bool off = difference != Money::zero;
        // A count that matches is no surplus.
        differenceLabel_->setText(!off                       ? QStringLiteral("Расхождений нет")
                                  : difference < Money::zero ? QStringLiteral("Недостача")
                                                             : QStringLiteral("Излишек"));
        difference_->setText(moneyText(difference));
        // A matching count shows only its label, without an amount.
        difference_->setVisible(off);
        // Both labels take the error tone and bold when off and go back to plain when the count
        // matches again, since this runs at every keystroke.
        for (QLabel* label : {differenceLabel_, difference_}) {
            AppTheme::setRole(*label, "tone", off ? QStringLiteral("error") : QString());
            QFont font = label->font();
            font.setBold(off);
            label->setFont(font);
        }
    }
}

void CloseShiftDialog::closeShift() {
    // A second press while the close is being written, or after it was, closes nothing.
    if (!close_->isEnabled()) return;
    const std::optional<Money> counted = countOf(*counted_);
    // An empty or mistyped count ("1 500,5О" with a Cyrillic letter) is no count at all: read as
    // zero it would close the shift with the whole expected cash short.
    if (!counted) throw FormatException("Введите пересчитанную сумму");
    // Disabled before the call, so a repeated press returns at the check above; if closing throws,
    // the button is enabled again and the expected figure is revealed before the exception goes
    // on.
    close_->setEnabled(false);
    ShiftReport report;
    try {
        report = session_.closeShift(*counted, comment_->text().toStdString());
    } catch (...) {
        close_->setEnabled(true);
        expectedShown_ = true;
        refresh();
        throw;
    }
    // The difference comes from the report closeShift returns, not from the dialog's own figures.
    const Money difference = report.differenceMoney();
    // Taken before accept(), so the message belongs to the page and not to the closing dialog.
    QWidget* page = parentWidget() != nullptr ? parentWidget() : this;
    accept();
    showSuccess(page, difference == Money::zero
                          ? QStringLiteral("Смена закрыта, расхождений нет")
                          : QStringLiteral("Смена закрыта, расхождение ") + moneyText(difference));
}

}  // namespace kavro
