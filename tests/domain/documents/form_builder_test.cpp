/*
 * Checks the printable forms FormBuilder makes for each kind of stock document, for reconciliation
 * with a supplier and for purchase orders. Each test feeds a document and lines, then compares
 * title, number, date, basis, note, headers, formatted cells, totals and signatures. Two helpers
 * flatten a form into plain string vectors, so whole tables compare at once. Money cells use a
 * decimal comma with a non-breaking space between thousands, and quantities print whole or with
 * three decimals. The last test covers how the shop and supplier parties are built from settings
 * and requisites.
 */
#include "domain/documents/form_builder.h"

#include <gtest/gtest.h>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "domain/models/supplier.h"
#include "domain/partners/supplier_statement.h"
#include "domain/stock/stock_discrepancy_line.h"
#include "support/document_lines.h"

namespace kavro::test {
namespace {

using Cells = std::vector<std::string>;
using Totals = PrintableForm::Totals;
// The non-breaking space that separates thousands in money cells, as in 10 000,50.
const std::string nb = "\u00A0";

// Turns the rows into bare cell strings, so a whole table is compared with one expectation.
std::vector<Cells> cellsOf(const PrintableForm& form) {
    std::vector<Cells> cells;
    for (const FormRow& row : form.rows()) cells.push_back(row.cells);
    return cells;
}

// Column headers in order.
std::vector<std::string> headersOf(const PrintableForm& form) {
    std::vector<std::string> headers;
    for (const FormColumn& column : form.columns()) headers.push_back(column.header);
    return headers;
}

// The shop party shared by every form in these tests.
const FormParty shop({"Магазин у дома", "ИП Иванов И. И.", "500100732259", "", "Москва", "", ""});

// Lines pass name, quantity, cost, sale price and unit; the unit defaults to pieces when left out.
// At cost, 1.5 × 33 = 49.5 kopecks rounds half up to 0,50, and 3 × 1000050 = 3000150 gives 30
// 001,50.
TEST(FormBuilderTest, ADeliveryNoteValuesTheGoodsAtCostRoundedHalfUpAndNumbersADocumentWithoutNumberByItsId) {
    const Instant created = localInstant(2024, 3, 5, 14, 20);
    const StockDocument document = stockDocument(17, "receipt", "", created, "Привезли утром", "УПД-0042");
    const std::vector<SqlRow> lines = {documentLine("Соль", 1.5, 33, 50, "кг"),
                                       documentLine("Чайник", 3, 1000050, 1500000, "шт"),
                                       documentLine("Товар без карточки", 4, 1000)};
    const FormParty supplier({"Оптторг", "ООО «Оптторг»", "7701234567", "770101001", "Москва", "", ""});

    const PrintableForm form = FormBuilder::deliveryNote(supplier, document, lines, shop, "Петрова А. А.");

    EXPECT_EQ(form.kind(), PrintableFormKind::deliveryNote);
    EXPECT_EQ(form.title(), "Товарная накладная");
    // The document has no number of its own, so its id 17 is used.
    EXPECT_EQ(form.number(), "17");
    EXPECT_EQ(form.date(), created);
    EXPECT_EQ(form.counterparty()->legalName(), "ООО «Оптторг»");
    // The basis comes from the supplier's document reference.
    EXPECT_EQ(form.basis(), "Документ поставщика УПД-0042");
    EXPECT_EQ(form.note(), "Привезли утром");
    EXPECT_EQ(headersOf(form),
              (std::vector<std::string>{"№", "Наименование товара", "Ед.", "Кол-во", "Цена", "Сумма"}));
    EXPECT_EQ(cellsOf(form), (std::vector<Cells>{{"1", "Соль", "кг", "1.500", "0,33", "0,50"},
                                                 {"2", "Чайник", "шт", "3", "10" + nb + "000,50", "30" + nb + "001,50"},
                                                 {"3", "Товар без карточки", "шт", "4", "10,00", "40,00"}}));
    EXPECT_EQ(form.totals(), (Totals{{"Итого", Money::fromMinor(50 + 3000150 + 4000)}}));
    // The quantities add up: 1.5 + 3 + 4 = 8.5.
    EXPECT_DOUBLE_EQ(form.totalQuantity(), 8.5);
    ASSERT_EQ(form.signatures().size(), 2u);
    EXPECT_EQ(form.signatures()[0].role, "Отпустил");
    EXPECT_EQ(form.signatures()[0].position, "должность");
    EXPECT_EQ(form.signatures()[1].role, "Принял");
    EXPECT_EQ(form.signatures()[1].name, "Петрова А. А.");

    const PrintableForm numbered =
        FormBuilder::deliveryNote(std::nullopt, stockDocument(18, "receipt", "ПР-000018", created), lines, shop, "");
    EXPECT_EQ(numbered.number(), "ПР-000018");
    EXPECT_EQ(numbered.basis(), "");
    EXPECT_FALSE(numbered.counterparty());
}

// 2.5 × 8000 = 20000 kopecks. The document's note moves into the basis, so the form's own note
// stays empty.
TEST(FormBuilderTest, TheReturnNoteTakesTheNoteAsBasisAndTheResponsibleAsTheOneWhoHandsOver) {
    const PrintableForm form = FormBuilder::supplierReturnNote(
        std::nullopt, stockDocument(3, "supplier_return", "ВП-000003", 0, "Брак партии"),
        {documentLine("Молоко", 2.5, 8000, 9900, "л")}, shop, "Петрова А. А.");
    EXPECT_EQ(form.title(), "Накладная на возврат товара поставщику");
    EXPECT_EQ(form.basis(), "Брак партии");
    EXPECT_EQ(form.note(), "");
    EXPECT_EQ(cellsOf(form), (std::vector<Cells>{{"1", "Молоко", "л", "2.500", "80,00", "200,00"}}));
    EXPECT_EQ(form.totals(), (Totals{{"Итого", Money::fromMinor(20000)}}));
    ASSERT_EQ(form.signatures().size(), 2u);
    // The responsible person hands the goods over on the first line, with no position. The
    // receiver's line stays blank.
    EXPECT_EQ(form.signatures()[0].name, "Петрова А. А.");
    EXPECT_EQ(form.signatures()[0].position, "");
    EXPECT_EQ(form.signatures()[1].name, "");
}

// Valued at cost, 4 × 2500 = 10000. Without a note the reason line gets a blank to fill in by
// hand.
TEST(FormBuilderTest, AWriteOffActHasNoCounterpartyThreeCommissionSignaturesAndABlankReasonWithoutNote) {
    const std::vector<SqlRow> lines = {documentLine("Печенье", 4, 2500, 4000)};
    const PrintableForm act =
        FormBuilder::writeOffAct(stockDocument(5, "writeoff", "СП-000005", 0), lines, shop, "Сидоров");
    EXPECT_FALSE(act.counterparty());
    EXPECT_EQ(act.title(), "Акт о списании товаров");
    EXPECT_EQ(act.note(), "Причина списания: ______________________");
    EXPECT_EQ(act.totals(), (Totals{{"Итого списано", Money::fromMinor(10000)}}));
    ASSERT_EQ(act.signatures().size(), 3u);
    EXPECT_EQ(act.signatures()[0].role, "Председатель комиссии");
    EXPECT_EQ(act.signatures()[1].role, "Член комиссии");
    EXPECT_EQ(act.signatures()[2].role, "Материально ответственное лицо");
    // The responsible person signs as the materially responsible third member.
    EXPECT_EQ(act.signatures()[2].name, "Сидоров");

    const PrintableForm withReason =
        FormBuilder::writeOffAct(stockDocument(6, "writeoff", "", 0, "Истёк срок годности"), lines, shop, "");
    // A document note fills in the reason.
    EXPECT_EQ(withReason.note(), "Причина списания: Истёк срок годности");
}

// Unlike the delivery note, this list uses the sale price (the fourth line value): 12 × 8950 =
// 107400. A line counted as zero stays on the list at 0,00.
TEST(FormBuilderTest, AnInventoryListValuesTheCountedGoodsAtTheirSalePrice) {
    const PrintableForm list = FormBuilder::inventoryList(
        stockDocument(9, "inventory", "ИНВ-000009", 0),
        {documentLine("Сахар", 12, 6000, 8950, "кг"), documentLine("Спички", 0, 100, 250)}, shop, "Сидоров");
    EXPECT_EQ(list.title(), "Инвентаризационная опись товаров");
    EXPECT_EQ(headersOf(list),
              (std::vector<std::string>{"№", "Наименование товара", "Ед.", "Фактически", "Цена", "Сумма"}));
    EXPECT_EQ(cellsOf(list), (std::vector<Cells>{{"1", "Сахар", "кг", "12", "89,50", "1" + nb + "074,00"},
                                                 {"2", "Спички", "шт", "0", "2,50", "0,00"}}));
    EXPECT_EQ(list.totals(), (Totals{{"Итого по описи", Money::fromMinor(107400)}}));
    EXPECT_EQ(list.note(),
              "К началу проведения инвентаризации все документы сданы в бухгалтерию, все товары "
              "оприходованы, выбывшие — списаны.");
    EXPECT_EQ(list.signatures().size(), 3u);
}

TEST(FormBuilderTest, AMatchingStatementTotalsSurplusesAndShortagesApartAndOnlyWhenThereAreAny) {
    const StockDocument count = stockDocument(11, "inventory", "ИНВ-000011", 0);
    const PrintableForm shortage = FormBuilder::matchingStatement(
        count, {StockDiscrepancyLine("Мука", "кг", 10, 8, Money::fromMinor(5000))}, shop, "Сидоров");
    EXPECT_EQ(shortage.title(), "Сличительная ведомость результатов инвентаризации");
    EXPECT_EQ(headersOf(shortage), (std::vector<std::string>{"№", "Наименование товара", "Ед.", "По учёту",
                                                             "Фактически", "Расхождение", "Сумма"}));
    EXPECT_EQ(cellsOf(shortage), (std::vector<Cells>{{"1", "Мука", "кг", "10", "8", "-2", "100,00"}}));
    EXPECT_EQ(shortage.totals(), (Totals{{"Недостачи", Money::fromMinor(10000)}}));
    // The row keeps the signed difference for later use.
    EXPECT_DOUBLE_EQ(shortage.rows()[0].quantity, -2);
    EXPECT_EQ(shortage.note(), "");
    ASSERT_EQ(shortage.signatures().size(), 2u);
    EXPECT_EQ(shortage.signatures()[1].name, "Сидоров");

    const PrintableForm both =
        FormBuilder::matchingStatement(count,
                                       {StockDiscrepancyLine("Мука", "кг", 10, 8, Money::fromMinor(5000)),
                                        StockDiscrepancyLine("Соль", "кг", 1, 2.5, Money::fromMinor(3333))},
                                       shop, "");
    // 2.5 − 1 = 1.5 surplus, and 1.5 × 3333 = 4999.5 rounds half up to 5000.
    EXPECT_EQ(cellsOf(both)[1], (Cells{"2", "Соль", "кг", "1", "2.500", "1.500", "50,00"}));
    // Surpluses are listed before shortages, and each total appears only when there are such
    // lines.
    EXPECT_EQ(both.totals(), (Totals{{"Излишки", Money::fromMinor(5000)}, {"Недостачи", Money::fromMinor(10000)}}));

    // Without discrepancies there are no rows or totals, only a note saying none were found.
    const PrintableForm none = FormBuilder::matchingStatement(count, {}, shop, "");
    EXPECT_TRUE(none.rows().empty());
    EXPECT_TRUE(none.totals().empty());
    EXPECT_EQ(none.note(), "Расхождений между данными учёта и фактическим наличием не выявлено.");
}

TEST(FormBuilderTest, AReconciliationActRunsFromItsFirstOperationToTodayNotOverTheWholeHistorysBounds) {
    // Pins the application clock for this scope, so "today" in the act is fixed.
    const AppClock::FixedNow now(localInstant(2024, 6, 30, 15, 0));
    const Period& history = Period::unbounded();
    const auto line = [](Instant date, const char* title, const char* reference, std::int64_t debt, std::int64_t paid,
                         std::int64_t balance) {
        return SupplierStatementLine(
            {date, title, reference, Money::fromMinor(debt), Money::fromMinor(paid), Money::fromMinor(balance)});
    };
    // The statement spans the unbounded history. The act must narrow that to the first operation's
    // day through today.
    const SupplierStatement statement(
        {7,
         "Оптторг",
         history.start(),
         history.end(),
         Money::zero,
         {line(localInstant(2024, 2, 3, 10, 0), "Поступление товара", "ПР-000001", 1000000, 0, 1000000),
          line(localInstant(2024, 2, 10, 10, 0), "Оплата поставщику", "", 0, 400000, 600000)}});
    const FormParty supplier({"Оптторг", "ООО «Оптторг»", "", "", "", "", ""});

    const PrintableForm act = FormBuilder::reconciliationAct(supplier, shop, statement);

    EXPECT_EQ(act.title(), "Акт сверки взаимных расчётов");
    // The act is numbered by the statement's first value, and dated by the pinned clock.
    EXPECT_EQ(act.number(), "7");
    EXPECT_EQ(act.date(), localInstant(2024, 6, 30, 15, 0));
    EXPECT_EQ(act.basis(), "за период с 03.02.2024 по 30.06.2024");
    EXPECT_EQ(act.counterparty()->shopName(), "Оптторг");
    // Title and reference join with " · " when a reference exists. A zero debit or payment leaves
    // its cell empty.
    EXPECT_EQ(cellsOf(act),
              (std::vector<Cells>{
                  {"1", "03.02.2024", "Поступление товара · ПР-000001", "10" + nb + "000,00", "", "10" + nb + "000,00"},
                  {"2", "10.02.2024", "Оплата поставщику", "", "4" + nb + "000,00", "6" + nb + "000,00"}}));
    // Four totals: the opening balance, what was charged, what was paid, and the closing balance.
    EXPECT_EQ(act.totals(), (Totals{{"Сальдо на начало", Money::zero},
                                    {"Начислено", Money::fromMinor(1000000)},
                                    {"Оплачено", Money::fromMinor(400000)},
                                    {"Сальдо на конец", Money::fromMinor(600000)}}));
    EXPECT_EQ(act.footnote(),
              "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером.");
    ASSERT_EQ(act.signatures().size(), 2u);
    EXPECT_EQ(act.signatures()[0].role, "От нашей организации");
    EXPECT_EQ(act.signatures()[1].role, "От контрагента");

    const PrintableForm empty = FormBuilder::reconciliationAct(
        supplier, shop, SupplierStatement({7, "Оптторг", history.start(), history.end(), Money::zero, {}}));
    EXPECT_EQ(empty.basis(), "за период с 30.06.2024 по 30.06.2024");
    EXPECT_EQ(empty.totals().size(), 4u);
    for (const auto& [label, amount] : empty.totals()) EXPECT_EQ(amount, Money::zero) << label;
}

TEST(FormBuilderTest, APurchaseOrderCarriesTheNumberDateAndNoteItIsGiven) {
    // Number, date and note are taken as passed. 10 × 45000 = 450000, and the form has one
    // signature.
    const PrintableForm order = FormBuilder::purchaseOrder(std::nullopt, 1700000000, {documentLine("Кофе", 10, 45000)},
                                                           "К пятнице", "ЗАК-000002", shop);
    EXPECT_EQ(order.title(), "Заказ поставщику");
    EXPECT_EQ(order.number(), "ЗАК-000002");
    EXPECT_EQ(order.date(), 1700000000);
    EXPECT_EQ(order.note(), "К пятнице");
    EXPECT_EQ(order.totals(), (Totals{{"Итого к поставке", Money::fromMinor(450000)}}));
    ASSERT_EQ(order.signatures().size(), 1u);
    EXPECT_EQ(order.signatures()[0].role, "Заказ составил");
}

TEST(FormBuilderTest, PartiesComeFromTheSettingsAndFromTheSuppliersRequisites) {
    // Empty settings give a default shop name and no requisites line.
    const FormParty fallback = FormBuilder::organizationFrom({});
    EXPECT_EQ(fallback.shopName(), "Магазин");
    EXPECT_EQ(fallback.requisitesLine(), "");
    // An explicit empty shop name is kept rather than replaced by the default.
    EXPECT_EQ(FormBuilder::organizationFrom({{"shop_name", ""}}).shopName(), "");
    // A name of spaces only makes the party empty.
    EXPECT_TRUE(FormBuilder::organizationFrom({{"shop_name", "  "}}).isEmpty());

    const FormParty own = FormBuilder::organizationFrom({{"shop_name", "Уют"},
                                                         {"legal_name", "ИП Иванов"},
                                                         {"inn", "500100732259"},
                                                         {"address", "Тула"},
                                                         {"phone", "+7 900 000-00-00"}});
    // The legal name is preferred over the shop name for display.
    EXPECT_EQ(own.displayName(), "ИП Иванов");
    // INN, address and phone join with their prefixes, and missing parts are left out.
    EXPECT_EQ(own.requisitesLine(), "ИНН 500100732259, Тула, тел. +7 900 000-00-00");

    SupplierRequisites::Fields r;
    r.fullName = "ООО «Оптторг»";
    r.inn = "7701234567";
    r.kpp = "770101001";
    r.legalAddress = "Москва, ул. Складская, 1";
    r.bankName = "ПАО Банк";
    r.bankAccount = "40702810000000000001";
    r.bankBik = "044525000";
    const FormParty supplier =
        FormBuilder::partyFrom(Supplier({7, "Оптторг", "+7 495 000-00-00", "", SupplierRequisites(r)}));
    EXPECT_EQ(supplier.shopName(), "Оптторг");
    // A supplier adds its KPP after the INN and takes its phone from the supplier record.
    EXPECT_EQ(supplier.requisitesLine(),
              "ИНН 7701234567, КПП 770101001, Москва, ул. Складская, 1, тел. +7 495 000-00-00");
    EXPECT_EQ(supplier.bankLine(), "ПАО Банк, р/с 40702810000000000001, БИК 044525000");

    const FormParty plain = FormBuilder::partyFrom(Supplier({8, "Рынок", "", "", SupplierRequisites()}));
    // Without bank details the bank line is empty, and the short name is displayed.
    EXPECT_EQ(plain.bankLine(), "");
    EXPECT_EQ(plain.displayName(), "Рынок");
    // A blank supplier name makes the party empty.
    EXPECT_TRUE(FormBuilder::partyFrom(Supplier({9, " ", "", "", SupplierRequisites()})).isEmpty());
}

}  // namespace
}  // namespace kavro::test
