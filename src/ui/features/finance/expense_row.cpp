/*
 * Lays out one expense as a row. On the left, the category title sits over a muted subtitle. On
 * the right come an optional warning icon, the amount and an optional trash button. The button's
 * click becomes the row's deleteRequested signal, so deleting is left to whoever listens.
 * subtitleOf builds the secondary line from whichever details are filled in.
 */
#include "ui/features/finance/expense_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/elided_label.h"
#include "ui/core/widgets/icon_button.h"

namespace kavro {

ExpenseRow::ExpenseRow(const Expense& expense, bool canDelete, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("expenseRow"));
    // Children from the start: a parentless label shown would be a window of its own.
    auto* title = new ElidedLabel(QString::fromStdString(expense.categoryName()), this);
    title->setObjectName(QStringLiteral("rowTitle"));
    auto* subtitle = new ElidedLabel(subtitleOf(expense), this);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    // The subtitle is drawn in the theme's onSurfaceVariant color, which sets it under the title.
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, AppTheme::onSurfaceVariant());
    subtitle->setPalette(muted);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    // The texts get stretch 1, so they take the spare width and elide. The items to the right keep
    // their natural size.
    row->addLayout(texts, 1);
    // The warning icon appears only when the expense has no supporting document.
    if (!expense.hasSupportingDocument()) {
        auto* warning = new QLabel(this);
        warning->setObjectName(QStringLiteral("noDocumentMark"));
        warning->setPixmap(AppIcons::icon(AppIcons::Kind::warning, AppTheme::error()).pixmap(20, 20));
        warning->setToolTip(QStringLiteral("Нет подтверждающего документа"));
        row->addWidget(warning, 0, Qt::AlignVCenter);
    }
    auto* amount = new QLabel(moneyText(expense.amountMoney()), this);
    amount->setObjectName(QStringLiteral("rowValue"));
    row->addWidget(amount, 0, Qt::AlignVCenter | Qt::AlignRight);
    if (canDelete) {
        auto* remove = new IconButton(QStringLiteral("deleteExpenseButton"), AppIcons::Kind::trash,
                                      AppTheme::onSurfaceVariant(), QStringLiteral("Удалить"), 20, this);
        // The button's click is forwarded as the row's signal. The row does not know the expense
        // id, so the listener has to capture it.
        connect(remove, &IconButton::clicked, this, &ExpenseRow::deleteRequested);
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
}

QString ExpenseRow::subtitleOf(const Expense& expense) {
    // The date always comes first. Empty strings are skipped. For example, with no counterparty,
    // document "17" and note "аренда", the result is "<date> · 17 · аренда".
    QStringList parts{dateText(expense.spentAt())};
    for (const std::string* text : {&expense.counterparty(), &expense.documentNumber(), &expense.note()}) {
        if (!text->empty()) parts << QString::fromStdString(*text);
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace kavro
