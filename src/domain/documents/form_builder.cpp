/*
 * Turns warehouse documents, their line rows, inventory differences and a supplier statement into
 * PrintableForm values. Each builder fills a PrintableForm::Fields: the goods forms go through
 * goodsForm, directly or by way of documentForm, which number and price the rows and set one
 * total, and the builder then adds the counterparty, basis, note and signature lines; the matching
 * statement and the reconciliation act fill every field themselves. The organization party comes
 * from the settings map and a supplier's from its requisites. No database is read here: the caller
 * passes rows already carrying qty, name, unit and a price column.
 */
#include "domain/documents/form_builder.h"

#include <cmath>

#include "core/text/number_text.h"
#include "core/time/app_clock.h"
#include "domain/documents/joined_parts.h"
#include "domain/models/stock_document.h"
#include "domain/models/supplier.h"
#include "domain/partners/supplier_statement.h"
#include "domain/stock/stock_discrepancy_line.h"

namespace kavro {

namespace {

using Columns = std::vector<FormColumn>;

// Built once on the first call and copied into each form. The headers must follow the order of the
// six cells goodsRows writes; the delivery note, return note, write-off act and purchase order all
// use this table.
const Columns& goodsColumns() {
    static const Columns columns{{"№", 0.5, FormAlign::center},   {"Наименование товара", 5.0, FormAlign::left},
                                 {"Ед.", 0.8, FormAlign::center}, {"Кол-во", 1.2, FormAlign::right},
                                 {"Цена", 1.4, FormAlign::right}, {"Сумма", 1.6, FormAlign::right}};
    return columns;
}

// Differs from the goods table only in its fourth header; used with the same six cells from
// goodsRows.
const Columns& inventoryColumns() {
    static const Columns columns{{"№", 0.5, FormAlign::center},   {"Наименование товара", 5.0, FormAlign::left},
                                 {"Ед.", 0.8, FormAlign::center}, {"Фактически", 1.4, FormAlign::right},
                                 {"Цена", 1.4, FormAlign::right}, {"Сумма", 1.6, FormAlign::right}};
    return columns;
}

// Seven headers, one for each cell matchingStatement writes, in the same order.
const Columns& matchingColumns() {
    static const Columns columns{{"№", 0.5, FormAlign::center},         {"Наименование товара", 4.5, FormAlign::left},
                                 {"Ед.", 0.8, FormAlign::center},       {"По учёту", 1.2, FormAlign::right},
                                 {"Фактически", 1.2, FormAlign::right}, {"Расхождение", 1.3, FormAlign::right},
                                 {"Сумма", 1.5, FormAlign::right}};
    return columns;
}

// Six headers matching the cells reconciliationAct writes: number, date, operation, debt, payment
// and running balance.
const Columns& reconciliationColumns() {
    static const Columns columns{{"№", 0.5, FormAlign::center},      {"Дата", 1.2, FormAlign::center},
                                 {"Операция", 4.5, FormAlign::left}, {"Долг", 1.4, FormAlign::right},
                                 {"Оплата", 1.4, FormAlign::right},  {"Сальдо", 1.5, FormAlign::right}};
    return columns;
}

// Only the last line carries a name, the responsible person's; the two commission lines are left
// blank.
std::vector<FormSignature> commissionSignatures(const std::string& responsible) {
    return {{"Председатель комиссии", "", ""},
            {"Член комиссии", "", ""},
            {"Материально ответственное лицо", "", responsible}};
}

// A missing key reads as an empty text, so a blank setting prints as an empty field.
std::string setting(const FormBuilder::Settings& settings, const std::string& key) {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

// A document with no number prints its id, so id 42 appears as "42".
std::string documentNumber(const StockDocument& document) {
    return document.number().empty() ? std::to_string(document.id()) : document.number();
}

// Goods at the price under `priceKey` ("cost_minor" for the cost price, "price_minor" for the
// sale price): number, name, unit, quantity, price and price × quantity rounded half up.
std::vector<FormRow> goodsRows(const std::vector<SqlRow>& lines, const char* priceKey) {
    std::vector<FormRow> rows;
    rows.reserve(lines.size());
    for (const SqlRow& line : lines) {
        // A missing or unreadable quantity reads as 0, which makes the row's amount zero as well.
        const double quantity = line["qty"].toDouble().value_or(0);
        const Money price = Money::fromSql(line[priceKey]);
        // For example, a price of 12.50 at quantity 3 gives an amount of 37.50.
        const Money amount = price.multiply(quantity);
        // Only a null unit falls back to "шт"; a stored empty text stays empty.
        const std::string unit = line["unit"].isNull() ? std::string("шт") : line["unit"].text();
        // The row number is taken before the push, so rows count from 1; the quantity and amount
        // kept beside the cells feed sumOf.
        rows.push_back({{std::to_string(rows.size() + 1), line["name"].text(), unit, quantityText(quantity),
                         price.format(false), amount.format(false)},
                        quantity,
                        amount});
    }
    return rows;
}

Money sumOf(const std::vector<FormRow>& rows) {
    Money total;
    // An empty table totals a default-constructed Money.
    for (const FormRow& row : rows) total += row.amount;
    return total;
}

// The fields every goods form shares: the table and its one total.
PrintableForm::Fields goodsForm(PrintableFormKind kind, std::string title, std::string number, Instant date,
                                const FormParty& organization, const Columns& columns, std::vector<FormRow> rows,
                                const char* totalLabel) {
    PrintableForm::Fields f;
    f.kind = kind;
    f.title = std::move(title);
    f.number = std::move(number);
    f.date = date;
    f.organization = organization;
    f.columns = columns;
    // The total is summed before the rows are moved into the fields on the next line; in the
    // opposite order it would be summed over an emptied vector.
    f.totals = {{totalLabel, sumOf(rows)}};
    f.rows = std::move(rows);
    return f;
}

// A goods form of a warehouse document: its number (its id when it has none) and its creation time.
PrintableForm::Fields documentForm(PrintableFormKind kind, std::string title, const StockDocument& document,
                                   const FormParty& organization, const Columns& columns, std::vector<FormRow> rows,
                                   const char* totalLabel) {
    return goodsForm(kind, std::move(title), documentNumber(document), document.createdAt(), organization, columns,
                     std::move(rows), totalLabel);
}

}  // namespace

FormParty FormBuilder::organizationFrom(const Settings& settings) {
    const auto shop = settings.find("shop_name");
    // Only shop_name has a fallback, and only when the key is absent; the fourth and seventh
    // parts, which a supplier fills with its KPP and bank line, stay empty here.
    return FormParty({shop == settings.end() ? std::string("Магазин") : shop->second, setting(settings, "legal_name"),
                      setting(settings, "inn"), "", setting(settings, "address"), setting(settings, "phone"), ""});
}

FormParty FormBuilder::partyFrom(const Supplier& supplier) {
    const SupplierRequisites& r = supplier.requisites();
    // The bank name, account and BIK are joined by joinedParts, each value after its prefix.
    return FormParty({supplier.name(), r.fullName(), r.inn(), r.kpp(), r.legalAddress(), supplier.phone(),
                      joinedParts({{"", r.bankName()}, {"р/с ", r.bankAccount()}, {"БИК ", r.bankBik()}})});
}

PrintableForm FormBuilder::deliveryNote(const std::optional<FormParty>& counterparty, const StockDocument& document,
                                        const std::vector<SqlRow>& lines, const FormParty& organization,
                                        const std::string& responsible) {
    // Priced at the cost column; the responsible person signs on the receiving line.
    PrintableForm::Fields f = documentForm(PrintableFormKind::deliveryNote, "Товарная накладная", document,
                                           organization, goodsColumns(), goodsRows(lines, "cost_minor"), "Итого");
    f.counterparty = counterparty;
    // The basis appears only when the document carries the supplier's own number.
    if (!document.externalNumber().empty()) f.basis = "Документ поставщика " + document.externalNumber();
    f.note = document.note();
    f.signatures = {{"Отпустил", "должность", ""}, {"Принял", "должность", responsible}};
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::supplierReturnNote(const std::optional<FormParty>& counterparty,
                                              const StockDocument& document, const std::vector<SqlRow>& lines,
                                              const FormParty& organization, const std::string& responsible) {
    // The roles are reversed from the delivery note: here the responsible person signs as the one
    // handing the goods over, and the document's note becomes the basis.
    PrintableForm::Fields f =
        documentForm(PrintableFormKind::supplierReturnNote, "Накладная на возврат товара поставщику", document,
                     organization, goodsColumns(), goodsRows(lines, "cost_minor"), "Итого");
    f.counterparty = counterparty;
    f.basis = document.note();
    f.signatures = {{"Отпустил", "", responsible}, {"Принял", "", ""}};
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::writeOffAct(const StockDocument& document, const std::vector<SqlRow>& lines,
                                       const FormParty& organization, const std::string& responsible) {
    PrintableForm::Fields f =
        documentForm(PrintableFormKind::writeOffAct, "Акт о списании товаров", document, organization, goodsColumns(),
                     goodsRows(lines, "cost_minor"), "Итого списано");
    f.signatures = commissionSignatures(responsible);
    // An empty note prints a run of 22 underscores in place of the reason.
    f.note = "Причина списания: " + (document.note().empty() ? std::string(22, '_') : document.note());
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::inventoryList(const StockDocument& document, const std::vector<SqlRow>& lines,
                                         const FormParty& organization, const std::string& responsible) {
    PrintableForm::Fields f =
        documentForm(PrintableFormKind::inventoryList, "Инвентаризационная опись товаров", document, organization,
                     inventoryColumns(), goodsRows(lines, "price_minor"), "Итого по описи");
    f.signatures = commissionSignatures(responsible);
    f.note =
        "К началу проведения инвентаризации все документы сданы в бухгалтерию, все товары оприходованы, "
        "выбывшие — списаны.";
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::matchingStatement(const StockDocument& document,
                                             const std::vector<StockDiscrepancyLine>& differences,
                                             const FormParty& organization, const std::string& responsible) {
    std::vector<FormRow> rows;
    Money surplus;
    Money shortage;
    for (const StockDiscrepancyLine& line : differences) {
        // Positive means more was counted than the books hold; negative, less.
        const double difference = line.countedQuantity() - line.bookQuantity();
        // The value uses the absolute difference, so both totals stay positive. Book 10, counted 7
        // at a price of 50 gives −3 and 150, which is added to the shortage; a zero difference
        // adds zero to the shortage.
        const Money value = difference == 0 ? Money::zero : line.price().multiply(std::fabs(difference));
        (difference > 0 ? surplus : shortage) += value;
        rows.push_back({{std::to_string(rows.size() + 1), line.name(), line.unit(), quantityText(line.bookQuantity()),
                         quantityText(line.countedQuantity()), quantityText(difference), value.format(false)},
                        difference,
                        value});
    }
    PrintableForm::Fields f;
    f.kind = PrintableFormKind::matchingStatement;
    f.title = "Сличительная ведомость результатов инвентаризации";
    f.number = documentNumber(document);
    f.date = document.createdAt();
    f.organization = organization;
    f.columns = matchingColumns();
    // Each total is listed only when not zero, so a statement with no differences has no totals
    // and carries the note below instead.
    if (surplus != Money::zero) f.totals.emplace_back("Излишки", surplus);
    if (shortage != Money::zero) f.totals.emplace_back("Недостачи", shortage);
    if (rows.empty()) f.note = "Расхождений между данными учёта и фактическим наличием не выявлено.";
    f.rows = std::move(rows);
    f.signatures = {{"Председатель комиссии", "", ""}, {"Материально ответственное лицо", "", responsible}};
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::purchaseOrder(const std::optional<FormParty>& counterparty, Instant date,
                                         const std::vector<SqlRow>& lines, const std::string& note,
                                         const std::string& number, const FormParty& organization) {
    // The number and date are passed in by the caller rather than taken from a warehouse document.
    PrintableForm::Fields f =
        goodsForm(PrintableFormKind::purchaseOrder, "Заказ поставщику", number, date, organization, goodsColumns(),
                  goodsRows(lines, "cost_minor"), "Итого к поставке");
    f.counterparty = counterparty;
    f.signatures = {{"Заказ составил", "", ""}};
    f.note = note;
    return PrintableForm(std::move(f));
}

PrintableForm FormBuilder::reconciliationAct(const FormParty& counterparty, const FormParty& organization,
                                             const SupplierStatement& statement) {
    // The act is dated on the day it is built, and that day also ends its period.
    const Instant today = AppClock().now();
    std::vector<FormRow> rows;
    for (const SupplierStatementLine& line : statement.lines()) {
        std::string operation = line.title();
        if (!line.reference().empty()) operation += " · " + line.reference();
        // A zero debt or payment prints as an empty cell, while the balance is printed even when
        // it is zero.
        const auto amount = [](Money m) { return m == Money::zero ? std::string() : m.format(false); };
        rows.push_back({{std::to_string(rows.size() + 1), localDateText(line.date()), operation,
                         amount(line.debtMoney()), amount(line.paidMoney()), line.balanceMoney().format(false)},
                        0,
                        line.debtMoney()});
    }
    // The period starts at the statement's first line; with no lines it runs from today to today.
    const Instant first = statement.lines().empty() ? today : statement.lines().front().date();
    PrintableForm::Fields f;
    f.kind = PrintableFormKind::reconciliationAct;
    f.title = "Акт сверки взаимных расчётов";
    f.number = std::to_string(statement.supplierId());
    f.date = today;
    f.organization = organization;
    f.counterparty = counterparty;
    f.basis = "за период с " + localDateText(first) + " по " + localDateText(today);
    f.columns = reconciliationColumns();
    f.rows = std::move(rows);
    f.totals = {{"Сальдо на начало", statement.openingMoney()},
                {"Начислено", statement.debtTotalMoney()},
                {"Оплачено", statement.paidTotalMoney()},
                {"Сальдо на конец", statement.closingMoney()}};
    f.signatures = {{"От нашей организации", "", ""}, {"От контрагента", "", ""}};
    f.footnote = "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером.";
    // Its number is the supplier's, the same on every act: the supplier's name and the day tell
    // one act's kept file from another's.
    const std::string& supplier =
        counterparty.shopName().empty() ? counterparty.displayName() : counterparty.shopName();
    f.name = "Акт сверки с " + supplier + " от " + localDateText(today);
    return PrintableForm(std::move(f));
}

}  // namespace kavro
