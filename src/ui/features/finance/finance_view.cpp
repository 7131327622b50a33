/*
 * Builds the money page. The header holds a period button and a "Расход" button. Below it is a
 * busy bar while no report exists, and a scroll area whose content refresh() rebuilds whenever
 * FinanceViewModel or SessionViewModel emits changed. Button clicks and row deletes run under
 * guarded. They open dialogs whose results go back to the view model: setPeriod, a new expense, or
 * deleteExpense with the typed reason. The constructor loads once and refreshes straight away.
 */
#include "ui/features/finance/finance_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/time/app_clock.h"
#include "domain/models/employee.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/finance/expense_row.h"
#include "ui/features/finance/profit_card.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

FinanceView::FinanceView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      finance_(registry.get<FinanceViewModel>()),
      session_(registry.get<SessionViewModel>()),
      period_(new QPushButton(AppIcons::icon(AppIcons::Kind::calendar, AppTheme::primary()), QString())),
      add_(new QPushButton(AppIcons::icon(AppIcons::Kind::plus, AppTheme::onPrimary()), QStringLiteral("Расход"))),
      progress_(new QProgressBar),
      scroll_(new ColumnScrollArea(new QWidget)) {
    setObjectName(QStringLiteral("financeView"));
    period_->setObjectName(QStringLiteral("periodButton"));
    add_->setObjectName(QStringLiteral("addExpenseButton"));
    add_->setProperty("filled", true);
    connect(period_, &QPushButton::clicked, this, [this] { guarded(this, [this] { pickPeriod(); }); });
    connect(add_, &QPushButton::clicked, this, [this] { guarded(this, [this] { addExpense(); }); });
    auto* header = new PageHeader(QStringLiteral("Деньги"), QStringLiteral("Расходы магазина и управленческая прибыль"),
                                  {period_, add_});

    progress_->setObjectName(QStringLiteral("financeProgress"));
    // A range of 0 to 0 turns QProgressBar into a busy indicator with no value.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    scroll_->setObjectName(QStringLiteral("financeScroll"));
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(header);
    page->addWidget(progress_, 0, Qt::AlignCenter);
    page->addWidget(scroll_, 1);

    connect(&finance_, &FinanceViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // Each visit shows fresh figures; what start-up read is shown meanwhile.
    guarded(this, [this] { finance_.load(); });
    // Whatever the view model holds now is shown at once: the report if there is one, otherwise
    // the busy bar.
    refresh();
}

// With nobody signed in, every right is denied.
bool FinanceView::can(std::string_view right) const { return session_.employee() && session_.employee()->can(right); }

void FinanceView::refresh() {
    // The button shows the period as start date, " — ", end date.
    period_->setText(dateText(finance_.start()) + QStringLiteral(" — ") + dateText(finance_.end()));
    const bool canManage = can(EmployeePermissions::manageExpenses);
    add_->setVisible(canManage);
    const std::optional<ProfitReport>& report = finance_.report();
    // The dialog offers the categories of the first load.
    add_->setEnabled(report.has_value());
    // A load counts as failed when the view model's loadError is non-empty.
    const bool failed = !finance_.loadError().empty();
    // There are three cases. With no report and no error, only the busy bar shows and nothing is
    // rebuilt. With an error, the error text shows. With a report, the cards show. An error and an
    // earlier report show together.
    progress_->setVisible(!report && !failed);
    scroll_->setVisible(report.has_value() || failed);
    if (!report && !failed) return;

    // The whole column is built fresh on each refresh and handed to replaceContent.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    if (failed) {
        QLabel* error = errorHint(QString::fromStdString(finance_.loadError()), QStringLiteral("financeLoadError"));
        // The error text comes from outside the page, so it is shown as plain text.
        error->setTextFormat(Qt::PlainText);
        column->addWidget(error);
    }
    if (report) {
        // The profit card needs the viewProfit right. The expenses card is always shown, and
        // canManage decides its delete buttons.
        if (can(EmployeePermissions::viewProfit)) column->addWidget(new ProfitCard(*report));
        column->addWidget(expensesCard(canManage));
    }
    column->addStretch(1);
    scroll_->replaceContent(content);
}

QWidget* FinanceView::expensesCard(bool canManage) {
    auto* card = new TitledCard(QStringLiteral("Расходы за период"));
    card->setObjectName(QStringLiteral("expensesCard"));
    // The period total sits in the card's title row, bold and at 1.15 scale.
    QLabel* total = textLabel(moneyText(finance_.expensesTotal()), QStringLiteral("expensesTotal"), 1.15, true);
    card->titleRow()->addWidget(total);
    // The count of expenses without a document is shown only when at least one exists.
    if (const int missing = finance_.withoutDocument(); missing > 0) {
        card->body()->addWidget(errorHint(QStringLiteral("Без подтверждающего документа: ") + wholeNumber(missing),
                                          QStringLiteral("withoutDocumentLine")));
    }
    card->body()->addSpacing(6);
    card->body()->addWidget(divider());
    // With no expenses, the card shows a hint pointing to the "Расход" button and returns without
    // rows.
    if (finance_.expenses().empty()) {
        card->addEmptyText(QStringLiteral("За период расходов не записано.\nЗапишите расход кнопкой «Расход»."));
        return card;
    }
    for (const Expense& expense : finance_.expenses()) {
        auto* row = new ExpenseRow(expense, canManage);
        // The outer lambda copies the expense, because a later refresh may replace the view
        // model's list. The inner lambda refers to that copy, which lives as long as the
        // connection.
        connect(row, &ExpenseRow::deleteRequested, this,
                [this, expense] { guarded(this, [this, &expense] { askDelete(expense); }); });
        card->body()->addWidget(row);
    }
    return card;
}

void FinanceView::pickPeriod() {
    // The last date offered is the calendar date one day (86400 seconds) after the current clock
    // time.
    const QDate lastOffered = calendarDate(AppClock().now() + 86400);
    openDialog(this,
               new PeriodPickerDialog(calendarDate(finance_.start()), calendarDate(finance_.end()), this, lastOffered),
               [this](PeriodPickerDialog& dialog) {
                   // Both chosen dates are passed to the view model as their midnights.
                   finance_.setPeriod(midnightOf(dialog.first()), midnightOf(dialog.last()));
               });
}

void FinanceView::addExpense() {
    // Without a signed-in employee, nothing opens. The expense is recorded under that employee's
    // id.
    if (!session_.employee()) return;
    openDialog(this, new ExpenseDialog(finance_, session_.employee()->id(), this));
}

void FinanceView::askDelete(const Expense& expense) {
    // Only the id is kept for the callback, so the callback does not hold a reference into a list
    // that may change while the dialog is open.
    const std::int64_t id = expense.id();
    openDialog(this, new DeleteExpenseDialog(expense, this),
               [this, id](DeleteExpenseDialog& dialog) { finance_.deleteExpense(id, dialog.reason().toStdString()); });
}

}  // namespace kavro
