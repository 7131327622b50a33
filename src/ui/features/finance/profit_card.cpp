/*
 * Shows a ProfitReport as labelled money rows. Revenue, cost of goods sold and gross profit come
 * first, then write-offs and shop expenses. A divider separates them from operating profit and
 * cash flow, and a disclaimer follows. Cost-like figures are negated so deductions read as
 * negative amounts. amountLabel colors any negative amount with the error color.
 */
#include "ui/features/finance/profit_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "domain/reports/profit_report.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

namespace {

// Totals are bold. Any amount below zero gets the theme's error color, so a cost of 1200 shown as
// -1200 appears in red.
QLabel* amountLabel(Money amount, bool bold) {
    QLabel* label = textLabel(moneyText(amount), QStringLiteral("profitAmount"), 1.0, bold);
    if (amount < Money::zero) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppTheme::error());
        label->setPalette(palette);
    }
    return label;
}

}  // namespace

ProfitCard::ProfitCard(const ProfitReport& report, QWidget* parent)
    : TitledCard(QStringLiteral("Управленческая прибыль"), parent) {
    setObjectName(QStringLiteral("profitCard"));
    body()->setSpacing(6);
    // Each call adds one figureRow with a label and an amount to the card's body. Rows are plain
    // unless bold is passed.
    const auto line = [this](const QString& label, Money amount, bool bold = false) {
        QHBoxLayout* row = figureRow(label, amountLabel(amount, bold), bold);
        body()->addLayout(row);
    };
    line(QStringLiteral("Выручка"), report.revenueMoney());
    // The card computes nothing itself: gross and operating profit come ready from the report, and
    // deductions are only negated for display.
    line(QStringLiteral("Себестоимость проданного"), -report.costMoney());
    line(QStringLiteral("Валовая прибыль"), report.grossProfitMoney(), true);
    line(QStringLiteral("Списания"), -report.writeOffsMoney());
    line(QStringLiteral("Расходы магазина"), -report.expensesMoney());
    body()->addSpacing(4);
    body()->addWidget(divider());
    body()->addSpacing(4);
    line(QStringLiteral("Чистая управленческая прибыль"), report.operatingProfitMoney(), true);
    line(QStringLiteral("Денежный поток"), report.cashFlowMoney());
    body()->addSpacing(6);
    body()->addWidget(hintLabel(QStringLiteral("Управленческая прибыль по данным программы. Это не бухгалтерская "
                                               "прибыль и не налоговая база — для отчётности сверьтесь с "
                                               "бухгалтером."),
                                QStringLiteral("profitNote")));
}

}  // namespace kavro
