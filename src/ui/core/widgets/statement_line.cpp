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
    if (!reference.empty()) heading += QStringLiteral(" · ") + QString::fromStdString(reference);
    const QString amount =
        charged != Money::zero ? QStringLiteral("+") + moneyText(charged) : QStringLiteral("-") + moneyText(paid);
    auto* holder = new QWidget;
    holder->setObjectName(objectName);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plainLabel(dateText(date)));
    row->addWidget(plainLabel(heading), 1);
    row->addWidget(plainLabel(amount));
    QLabel* running = plainLabel(moneyText(balance));
    QFont bold = running->font();
    bold.setWeight(QFont::DemiBold);
    running->setFont(bold);
    row->addWidget(running);
    return holder;
}

}  // namespace kavro
