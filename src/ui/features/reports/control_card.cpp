/*
 * Builds the control card: a frame holding one outer expandable section, whose body gets four
 * subsections in a fixed order (employees, warehouse documents, cash journal, stock journal). Each
 * subsection is filled from the report with plain list rows and then passed to closeEmpty, so a
 * subsection without rows shows a "no data for the period" row instead of staying blank. The costs
 * flag only adds profit to the employee rows, and both journals are cut to their first 50 entries
 * in the report's order.
 */
#include "ui/features/reports/control_card.h"

#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "domain/reports/control_report.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/expandable_section.h"
#include "ui/core/widgets/list_row.h"

namespace kavro {

namespace {

// Cap for the cash and stock journals: with 120 movements only entries 0 to 49 are listed; with
// 10, all 10 are.
constexpr std::size_t listedMovements = 50;

// Creates a titled subsection, gives it an object name, appends it to the given layout and returns
// it so the caller can add rows to its body.
ExpandableSection* section(QVBoxLayout* into, const QString& title, const char* name) {
    auto* part = new ExpandableSection(title);
    part->setObjectName(QString::fromLatin1(name));
    into->addWidget(part);
    return part;
}

void addRow(ExpandableSection* part, const QString& title, const QString& subtitle, const QString& value) {
    part->body()->addWidget(new ListRow(nullptr, title, subtitle, value));
}

// What a document moved: each unit's quantity apart ("85 шт, 0,45 кг"); the line count when it
// has no lines to sum.
QString quantitiesText(const DocumentReportRow& row) {
    // Each unit is formatted on its own, so a mix of units is never summed into one figure.
    QStringList parts;
    for (const UnitQuantity& part : row.quantities()) parts << quantityWithUnit(part.quantity, part.unit);
    // A document with no unit quantities falls back to its line count in words rather than an
    // empty subtitle.
    if (parts.isEmpty()) return countText(row.lines(), "позиция", "позиции", "позиций");
    return parts.join(QStringLiteral(", "));
}

// When a journal row was made, what the operation was and, when it has one, its comment or reason:
// a row without a comment still says what it was.
QString journalSubtitle(Instant when, const std::string& operation, const std::string& comment) {
    // The date and operation always lead; the comment is appended only when non-empty, so no
    // trailing separator is left.
    QStringList what{dateTimeText(when), QString::fromStdString(operation)};
    if (!comment.empty()) what << QString::fromStdString(comment);
    return what.join(QStringLiteral(" · "));
}

// Must run after a subsection's loop: it counts the widgets already in the body and adds the
// placeholder row only when there are none.
void closeEmpty(ExpandableSection* part) {
    if (part->body()->count() == 0)
        part->body()->addWidget(new ListRow(nullptr, QStringLiteral("За период данных нет"), {}, {}));
}

}  // namespace

ControlCard::ControlCard(const ControlReport& report, bool costs, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("controlCard"));
    setProperty("card", true);
    auto* card =
        new ExpandableSection(QStringLiteral("Контроль магазина"),
                              QStringLiteral("Поступления, инвентаризации, сотрудники, деньги и товары"), true);
    card->setObjectName(QStringLiteral("controlSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(card);
    // Subsections go into the outer section's body, so collapsing the card hides all four
    // together.
    QVBoxLayout* parts = card->body();

    ExpandableSection* employees = section(parts, QStringLiteral("Работа сотрудников"), "employeesSection");
    for (const EmployeePerformance& row : report.employees()) {
        QString value = money(row.revenue());
        // Profit is appended to the revenue only when costs are allowed; otherwise the value is
        // revenue alone.
        if (costs) value += QStringLiteral(" · прибыль ") + money(row.profit());
        addRow(employees, QString::fromStdString(row.name()),
               countText(row.salesCount(), "продажа", "продажи", "продаж"), value);
    }
    closeEmpty(employees);

    ExpandableSection* documents = section(parts, QStringLiteral("Складские документы"), "documentsSection");
    for (const DocumentReportRow& row : report.documents()) {
        // Only receipts and inventory counts are listed; any other type is skipped, so this
        // subsection can end up with the placeholder even when the report has documents.
        if (row.type() != "receipt" && row.type() != "inventory") continue;
        const QString kind = row.type() == "receipt" ? QStringLiteral("Поступление") : QStringLiteral("Инвентаризация");
        // The title is the kind plus the number, e.g. a receipt with id 12 reads "Поступление
        // №12".
        addRow(documents, kind + QStringLiteral(" №") + QString::number(row.id()),
               dateTimeText(row.createdAt()) + QStringLiteral(" · ") + quantitiesText(row), money(row.total()));
    }
    closeEmpty(documents);

    ExpandableSection* cash = section(parts, QStringLiteral("Движение денег"), "cashSection");
    const auto& movements = report.cashMovements();
    // The bound is the smaller of the journal size and the cap, so a short journal is never read
    // past its end.
    for (std::size_t i = 0; i < std::min(movements.size(), listedMovements); ++i) {
        const CashMovementReportRow& row = movements[i];
        addRow(cash, QString::fromStdString(row.employee()),
               journalSubtitle(row.createdAt(), row.operationName(), row.note()), moneyText(row.amountMoney()));
    }
    closeEmpty(cash);

    ExpandableSection* stock = section(parts, QStringLiteral("Движение товаров"), "stockSection");
    const auto& stockMovements = report.stockMovements();
    // Same cap as the cash journal, applied to the stock journal separately.
    for (std::size_t i = 0; i < std::min(stockMovements.size(), listedMovements); ++i) {
        const StockMovementReportRow& row = stockMovements[i];
        addRow(stock, QString::fromStdString(row.product()),
               journalSubtitle(row.createdAt(), row.operationName(), row.reason()),
               quantityWithUnit(row.quantity(), row.unit()));
    }
    closeEmpty(stock);
}

}  // namespace kavro
