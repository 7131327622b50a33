/*
 * Builds one row of an account statement: the date, the title with an optional reference after a
 * middle dot, the signed amount, and the running balance in demibold. The returned widget has no
 * parent, so the caller must place it.
 */
#include "ui/core/widgets/statement_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

QWidget* statementLine(Instant date, const std::string& title, const std::string& reference, Money charged, Money paid,
                       Money balance, const QString& objectName) {
    QString heading = QString::fromStdString(title);
    // For example, title "Payment" with reference "cash" gives "Payment · cash"; an empty
    // reference adds nothing.
    if (!reference.empty()) heading += QStringLiteral(" · ") + QString::fromStdString(reference);
    // A non-zero charge shows as "+charge", otherwise the payment shows as "-paid"; a row with
    // both set shows only the charge.
    const QString amount =
        charged != Money::zero ? QStringLiteral("+") + moneyText(charged) : QStringLiteral("-") + moneyText(paid);
    auto* holder = new QWidget;
    holder->setObjectName(objectName);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* day = plainLabel(dateText(date));
    day->setObjectName(QStringLiteral("statementDate"));
    // The title with its reference (a payment's comment, of any length) is what gives way: it
    // wraps in whatever the figures leave, and never makes the row wider.
    QLabel* text = plainLabel(heading);
    text->setObjectName(QStringLiteral("statementTitle"));
    text->setWordWrap(true);
    // The Ignored horizontal policy lets the layout give the title less width than its text needs,
    // and height-for-width lets it grow taller to hold its wrapped lines.
    QSizePolicy giving(QSizePolicy::Ignored, QSizePolicy::Preferred);
    giving.setHeightForWidth(true);
    text->setSizePolicy(giving);
    QLabel* sum = plainLabel(amount);
    sum->setObjectName(QStringLiteral("statementAmount"));
    // Top alignment keeps the figures level with the title's first line when it wraps.
    row->addWidget(day, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    row->addWidget(sum, 0, Qt::AlignTop);
    QLabel* running = plainLabel(moneyText(balance));
    running->setObjectName(QStringLiteral("statementBalance"));
    QFont bold = running->font();
    bold.setWeight(QFont::DemiBold);
    running->setFont(bold);
    row->addWidget(running, 0, Qt::AlignTop);
    return holder;
}

}  // namespace kavro
