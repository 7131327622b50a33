/*
 * Tests printing of paper forms end to end: each form goes through the print dialog into a CUPS
 * queue, and the test reads back the PDF that the queue received. A form is built either by
 * FormBuilder from parties, documents and lines, or directly from PrintableForm::Fields. It is
 * then printed by printed or printedText, which answer the dialog with a fresh queue and A4. The
 * tests then check job and file names, page count and sizes, and the flattened page text.
 * FormPrintingTest uses the fixed parties and creation time below, while FormsOfTheShopsDataTest
 * builds its forms from repository data in the till fixture.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/period.h"
#include "cups_printing_fixture.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/documents/form_builder.h"
#include "domain/partners/supplier_account.h"
#include "pdf_probe.h"
#include "support/document_lines.h"

namespace kavro::test {
namespace {

// The shop has an empty fourth and seventh field, and its requisites line prints only the INN,
// address and phone. The supplier below fills the fourth field and its requisites show "КПП
// 770101001", so an empty field drops its part of the line.
const FormParty shop({"Магазин у дома", "ИП Иванов Иван Иванович", "500100732259", "", "г. Тула, ул. Ленина, 1",
                      "+7 900 000-00-00", ""});
// The last field is the text the note prints under "Банк:", and the empty phone field adds no
// "тел." part.
const FormParty supplier({"Оптторг", "ООО «Оптторг»", "7701234567", "770101001", "г. Москва, ул. Складская, 5", "",
                          "ПАО Банк, р/с 40702810000000000001, БИК 044525000"});

// Adds to the CUPS fixture a fixed creation time and a helper that prints one form and parses the
// resulting job.
class FormPrintingTest : public CupsPrintingTest {
protected:
    // Prints the form through the dialog to a fresh queue and reads back what the queue received.
    PdfProbe printed(const PrintableForm& form) {
        // Each call adds a new queue, so job 0 of that queue is the job of this print and never an
        // earlier one.
        const std::string queue = cups->addQueue("Офис");
        // The answer has to be set before printForm, because the dialog returns it as the user's
        // choice of queue and page format.
        dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};
        forms.printForm(form, {});
        return PdfProbe(cups->job(queue, 0));
    }

    // Every header built from this instant reads "от 05.03.2024".
    const Instant created = localInstant(2024, 3, 5, 14, 20);
};

// Line prices are in kopecks: 2 × 150,00 = 300,00, 1.5 × 89,00 = 133,50 and 1 × 459,90 = 459,90.
// That gives a total of 893,40 and a quantity of 2 + 1.5 + 1 = 4.500.
TEST_F(FormPrintingTest, ADeliveryNoteOfThreeLinesPrintsItsCountTotalAndTotalInWordsOnOneSheet) {
    const PrintableForm note =
        FormBuilder::deliveryNote(supplier, stockDocument(17, "receipt", "", created, "", "УПД-42"),
                                  {documentLine("Чай чёрный", 2, 15000, 0, "шт"),
                                   documentLine("Сахар", 1.5, 8900, 0, "кг"), documentLine("Кофе молотый", 1, 45990)},
                                  shop, "Петрова А. А.");

    const PdfProbe probe = printed(note);

    // The job name is built from the form title and the document number 17.
    ASSERT_EQ(dialog.jobNames.size(), 1u);
    EXPECT_EQ(dialog.jobNames[0], "Товарная накладная №17");
    EXPECT_EQ(dialog.offered[0], PrintPageFormat::a4());
    const std::vector<PdfProbe::PageSize> pages = probe.pageSizes();
    ASSERT_EQ(pages.size(), 1u);
    // The tolerance is half a point because the PDF writer stores page sizes in whole points.
    EXPECT_NEAR(pages[0].width, mm(210), 0.5);
    EXPECT_NEAR(pages[0].height, mm(297), 0.5);
    const std::string text = flat(probe.text());
    for (const char* part : {"ИП Иванов Иван Иванович",
                             "ИНН 500100732259, г. Тула, ул. Ленина, 1, тел. +7 900 000-00-00",
                             "Товарная накладная",
                             "№ 17 от 05.03.2024",
                             "Контрагент:",
                             "Реквизиты:",
                             "Банк:",
                             "Основание:",
                             "ООО «Оптторг»",
                             "ИНН 7701234567, КПП 770101001, г. Москва, ул. Складская, 5",
                             "ПАО Банк, р/с 40702810000000000001, БИК 044525000",
                             "Документ поставщика УПД-42",
                             "Наименование товара",
                             "Чай чёрный",
                             "1.500",
                             "133,50",
                             "Итого: 893,40 руб.",
                             "Всего наименований: 3, количество: 4.500",
                             "Сумма прописью: Восемьсот девяносто три рубля 40 копеек",
                             "Отпустил:",
                             "Принял:",
                             "Петрова А. А.",
                             "расшифровка подписи",
                             "лист 1 из 1"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    // Three lines fit on one sheet, so no continuation header appears.
    EXPECT_FALSE(contains(text, "продолжение"));
    // The position "должность" is the caption, not a value on the line.
    EXPECT_EQ(occurrences(text, "должность"), 2u);
}

// Sixty lines at 100,00 each cannot fit on one A4 sheet, and their total is 60 × 100,00 = 6
// 000,00.
TEST_F(FormPrintingTest, ASixtyLineNoteRunsOntoASecondSheetWithTheContinuationHeaderAndTheTableHeaderAgain) {
    std::vector<SqlRow> lines;
    for (int i = 1; i <= 60; ++i) lines.push_back(documentLine("Товар номер " + std::to_string(i), 1, 10000));
    const PrintableForm note =
        FormBuilder::deliveryNote(supplier, stockDocument(17, "receipt", "", created), lines, shop, "");

    const PdfProbe probe = printed(note);

    ASSERT_EQ(probe.pageSizes().size(), 2u);
    const std::vector<std::string> pages = probe.pageTexts();
    ASSERT_EQ(pages.size(), 2u);
    const std::string first = flat(pages[0]);
    const std::string second = flat(pages[1]);
    // The rfind with position 0 checks that the second page starts with the continuation header,
    // not merely that it contains it.
    EXPECT_EQ(second.rfind("Товарная накладная № 17 от 05.03.2024 — продолжение", 0), 0u) << second;
    EXPECT_FALSE(contains(first, "продолжение"));
    // The table header is repeated on the second sheet, exactly once per page.
    for (const std::string& page : {first, second}) {
        EXPECT_EQ(occurrences(page, "Наименование товара"), 1u) << page;
    }
    EXPECT_TRUE(first.ends_with("лист 1 из 2")) << first;
    EXPECT_TRUE(second.ends_with("лист 2 из 2")) << second;
    // Every row is printed once, the last ones and the totals on the second sheet.
    const std::string all = first + " " + second;
    // The trailing space keeps "Товар номер 1" from also matching "Товар номер 10" through "Товар
    // номер 19".
    for (int i = 1; i <= 60; ++i) EXPECT_EQ(occurrences(all, "Товар номер " + std::to_string(i) + " "), 1u) << i;
    EXPECT_TRUE(contains(second, "Товар номер 60"));
    EXPECT_TRUE(contains(second, "Итого: 6 000,00 руб."));
    EXPECT_TRUE(contains(second, "Всего наименований: 60, количество: 60"));
    EXPECT_TRUE(contains(second, "Сумма прописью: Шесть тысяч рублей 00 копеек"));
}

// Builds the form from raw fields to reach blank values that FormBuilder might not produce.
TEST_F(FormPrintingTest, AFormWithoutRowsShowsItsTotalsButNoCountLineAndNoTotalInWords) {
    PrintableForm::Fields f;
    f.kind = PrintableFormKind::deliveryNote;
    f.title = "Товарная накладная";
    // A number of only spaces stays as it is in the job name but removes the whole "№" part from
    // the printed header.
    f.number = "  ";
    f.date = created;
    f.organization = shop;
    // The counterparty's name is a single space, so it counts as blank.
    f.counterparty = FormParty({" ", "", "", "", "", "", ""});
    f.totals = {{"Итого", Money::zero}};
    // A signature has a caption, a position and a name. "Должность" and "  кладовщик " test the
    // position rules checked below.
    f.signatures = {{"Принял", "Должность", "Петрова"}, {"Отпустил", "  кладовщик ", ""}};
    const PdfProbe probe = printed(PrintableForm(f));

    // The job name keeps the two spaces of the number untrimmed.
    EXPECT_EQ(dialog.jobNames.at(0), "Товарная накладная №  ");
    const std::string text = flat(probe.text());
    EXPECT_TRUE(contains(text, "от 05.03.2024")) << text;
    EXPECT_FALSE(contains(text, "№")) << text;
    // With no rows, the totals are still printed, here as zero.
    EXPECT_TRUE(contains(text, "Итого: 0,00 руб.")) << text;
    EXPECT_FALSE(contains(text, "Всего наименований"));
    EXPECT_FALSE(contains(text, "прописью"));
    // A counterparty without a name prints no block.
    EXPECT_FALSE(contains(text, "Контрагент"));
    // "Должность" in any case leaves the line empty; any other position is printed trimmed.
    EXPECT_EQ(occurrences(text, "олжность"), 2u) << text;
    EXPECT_TRUE(contains(text, "кладовщик"));
}

// Forms of documents and accounts kept by the shop's own database, printed on the real queue.
class FormsOfTheShopsDataTest : public CupsTillTest {
protected:
    // Prints one form like printed does, records a failure if the page count differs from
    // expectedPages, and returns the flattened text of all pages.
    std::string printedText(const PrintableForm& form, std::size_t expectedPages = 1) {
        const std::string queue = cups->addQueue("Офис");
        dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};
        forms.printForm(form, {});
        const PdfProbe probe(cups->job(queue, 0));
        EXPECT_EQ(probe.pageSizes().size(), expectedPages);
        return flat(probe.text());
    }
};

// Only differing lines reach the statement: tea gives 8 − 10 = −2, which at 150,00 is a shortage
// of 300,00, while coffee counts 5 of 5 and is left out.
TEST_F(FormsOfTheShopsDataTest, AMatchingSheetOfACountThatFoundAShortageShowsOnlyTheShortageAndNoWords) {
    DocumentsRepository& documents = repo().documents();
    // Tea: 10 on the books, 8 counted at 150,00 ₽; coffee: 5 and 5.
    const std::int64_t count =
        documents.createDocument({{.cost = rub(90), .product = product(teaId), .quantity = 8},
                                  {.cost = rub(118), .product = product(coffeeId), .quantity = 5}},
                                 "", std::nullopt, std::nullopt, "inventory");
    const PrintableForm sheet =
        FormBuilder::matchingStatement(*documents.documentById(count), documents.inventoryDifferences(count),
                                       FormBuilder::organizationFrom(repo().settings().getSettings()), "Кассир");

    const std::string text = printedText(sheet);

    // The job name takes the number the builder assigned to the sheet, since the test does not
    // choose one.
    EXPECT_EQ(dialog.jobNames.at(0), "Сличительная ведомость результатов инвентаризации №" + sheet.number());
    for (const std::string part : {"Сличительная ведомость результатов инвентаризации", "По учёту", "Расхождение",
                                   "Чай", "-2", "300,00", "Недостачи: 300,00 руб.", "Всего расхождений: 1",
                                   "Председатель комиссии:", "Материально ответственное лицо:", "лист 1 из 1"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(contains(text, "Излишки"));
    // Coffee has no difference, so it has no row.
    EXPECT_FALSE(contains(text, "Кофе"));
    // The statement prints no total in words, unlike the note and the act.
    EXPECT_FALSE(contains(text, "прописью"));
}

// A receipt of 10 × 90,00 charges 900,00. The return of 1 × 90,00 and the bank payment of 400,00
// together pay 490,00, so the closing balance is 900,00 − 490,00 = 410,00.
TEST_F(FormsOfTheShopsDataTest, AReconciliationActClosesOnTheSuppliersAccountBalanceAndIsDatedToday) {
    SuppliersRepository& suppliers = repo().suppliers();
    const std::int64_t supplierId = suppliers.saveSupplier(std::nullopt, "Оптторг", "", "").id();
    const auto tea = [&](double quantity) {
        return std::vector<DocumentLineInput>{{.cost = rub(90), .product = product(teaId), .quantity = quantity}};
    };
    repo().documents().createDocument(tea(10), "", supplierId, std::nullopt, "receipt");
    repo().documents().createDocument(tea(1), "Брак", supplierId, std::nullopt, "supplier_return");
    suppliers.paySupplier(rub(400), cashierId, SupplierPaymentKind::payment, "bank", "п/п 15", kNow, supplierId);
    const Money balance = suppliers.supplierAccount(supplierId).balanceMoney();
    // The test stops here if the account does not hold 410,00, because every later figure depends
    // on it.
    ASSERT_EQ(balance, rub(410));

    const PrintableForm act = FormBuilder::reconciliationAct(
        FormBuilder::partyFrom(*suppliers.supplierById(supplierId)),
        FormBuilder::organizationFrom(repo().settings().getSettings()), suppliers.supplierStatement(supplierId));
    const std::string text = printedText(act);

    // Every act of a supplier has its number: a kept act's name has the supplier and the day, which
    // tell it from the last one.
    EXPECT_EQ(dialog.jobNames.at(0), "Акт сверки взаимных расчётов №" + std::to_string(supplierId));
    // The file name joins the supplier's name and the day, and the act's date and period are both
    // that one day.
    EXPECT_EQ(dialog.fileNames.at(0), "Акт сверки с Оптторг от 10.03.2026");
    for (const std::string& part : std::vector<std::string>{
             "№ " + std::to_string(supplierId) + " от 10.03.2026", "за период с 10.03.2026 по 10.03.2026", "Оптторг",
             "Сальдо на начало: 0,00 руб.", "Начислено: 900,00 руб.", "Оплачено: 490,00 руб.",
             "Сальдо на конец: " + balance.format(false) + " руб.", "Всего операций: 3",
             "Сальдо прописью: Четыреста десять рублей 00 копеек",
             "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером.",
             "От нашей организации:", "От контрагента:", "лист 1 из 1"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(contains(text, "9999"));
}

}  // namespace
}  // namespace kavro::test
