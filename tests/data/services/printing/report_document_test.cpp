/*
 * Tests the control report's printed PDF from end to end through the private CUPS scheduler. Each
 * test fills ControlReport::Fields, picks the sections and shop settings, and calls printed(),
 * which answers the print dialog with a fresh queue on A4 and hands back the captured job wrapped
 * in a PdfProbe. The assertions then read the flattened text, the per-page texts and the page
 * sizes. Together the tests cover the title block, section numbering, page counting and running
 * headers, row caps, unit formatting, and sums that never break across lines.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "cups_printing_fixture.h"
#include "domain/reports/control_report.h"
#include "pdf_probe.h"

namespace kavro::test {
namespace {

// The barcode is built from the name, so each product made in the loop below gets its own barcode.
Product product(const std::string& name, double stock, const std::string& unit) {
    Product::Fields f;
    f.name = name;
    f.barcode = "46000" + name;
    f.unit = unit;
    f.stock = stock;
    f.priceMoney = Money::fromMinor(15000);
    f.costMoney = Money::fromMinor(10000);
    return Product(f);
}

class ReportDocumentTest : public CupsPrintingTest {
protected:
    // Each call adds a new queue, so job 0 on it is always this call's report, whatever earlier
    // calls printed. The dialog answer sends the job to that queue on A4.
    PdfProbe printed(const ControlReport& report, const ReportSectionSet& sections,
                     const ReportDocumentService::Settings& settings) {
        const std::string queue = cups->addQueue("Офис");
        dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};
        EXPECT_TRUE(reports.printReport(report, sections, settings));
        return PdfProbe(cups->job(queue, 0));
    }

    const Instant from = localInstant(2024, 3, 1);
    const Instant to = localInstant(2024, 3, 31);
    // The clock is held at 2024-04-01 09:15, which the first test expects to see as the report's
    // compile date.
    AppClock::FixedNow now_{localInstant(2024, 4, 1, 9, 15)};
};

TEST_F(ReportDocumentTest, AOnePageReportCountsOneSheetHasNoRunningHeaderAndNumbersOnlyTheDrawnSections) {
    ControlReport::Fields f;
    f.from = from;
    f.to = to;
    f.summary = ReportSummary({Money::fromMinor(1000000),
                               Money::fromMinor(600000),
                               4,
                               Money::fromMinor(2500000),
                               2,
                               {},
                               {},
                               Money::fromMinor(100000),
                               Money::fromMinor(60000)});
    f.cashMovements = {
        CashMovementReportRow({localInstant(2024, 3, 2, 10, 0), "sale", Money::fromMinor(35000), "", "Петрова"}),
        CashMovementReportRow({localInstant(2024, 3, 2, 18, 0), "shortage", Money::fromMinor(-500), "недостача", ""})};

    // The sections are listed out of order, yet the assertions below expect summary, receipts and
    // cash numbered 1 to 3 in that order. topProducts is requested but not drawn, and the
    // numbering skips it.
    const PdfProbe probe =
        printed(ControlReport(f),
                {ReportSection::cash, ReportSection::topProducts, ReportSection::receipts, ReportSection::summary},
                {{"shop_name", "  "}, {"legal_name", " ИП Иванов "}, {"inn", ""}, {"address", "Тула"}});

    ASSERT_EQ(dialog.jobNames.size(), 1u);
    EXPECT_EQ(dialog.jobNames[0], "Контрольный отчёт");
    EXPECT_EQ(dialog.fileNames[0], "Контрольный отчёт за 01.03.2024 — 31.03.2024");
    ASSERT_EQ(probe.pageSizes().size(), 1u);
    const std::string text = flat(probe.text());
    for (const char* part : {"Магазин",
                             "ИП Иванов, Тула",
                             "КОНТРОЛЬНЫЙ ОТЧЁТ",
                             "за период с 01.03.2024 по 31.03.2024",
                             "Дата составления: 01.04.2024 09:15",
                             "1. Основные показатели",
                             "Выручка",
                             "9 000,00 руб.",
                             "Себестоимость проданного",
                             "5 400,00 руб.",
                             "3 600,00 руб.",
                             "Средняя сумма продажи",
                             "2 500,00 руб.",
                             "2. Поступления",
                             "Данных за период нет.",
                             "3. Движение денег",
                             "Продажа",
                             "350,00 руб.",
                             "shortage",
                             "-5,00 руб.",
                             "Отчёт составил:",
                             "Руководитель:",
                             "Сформировано программой «Kavro»",
                             "Лист 1 из 1"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    EXPECT_LT(text.find("1. Основные показатели"), text.find("2. Поступления"));
    EXPECT_LT(text.find("2. Поступления"), text.find("3. Движение денег"));
    EXPECT_FALSE(contains(text, "Популярные товары"));
    // On a single sheet the running header, which begins "Контрольный отчёт за", must not appear
    // at all.
    EXPECT_FALSE(contains(text, "Контрольный отчёт за"));
}

// A sum is never broken inside its cell: a cell wraps at spaces only, and the columns of sums
// widen for the biggest ones, beside an 80-letter name and a long comment.
TEST_F(ReportDocumentTest, BigSumsStayWholeOnTheirLineInEveryTable) {
    const std::string longName = "Сыр Российский весовой выдержанный шесть месяцев из молока коров альпийских лугов";
    // 148999000 minor units print as "1 489 990,00 руб.". The document total 1489990000 prints as
    // "14 899 900,00 руб.", and -120000000 prints as "-1 200 000,00 руб.".
    const Money big = Money::fromMinor(148999000);
    ControlReport::Fields f;
    f.from = from;
    f.to = to;
    f.summary = ReportSummary({big, Money::zero, 1, big, 1, {}, {}, Money::zero, Money::zero});
    Product::Fields cheese;
    cheese.name = longName;
    cheese.barcode = "4600000000011";
    cheese.unit = "шт";
    cheese.stock = 10;
    cheese.priceMoney = big;
    cheese.costMoney = big;
    f.products = {Product(cheese)};
    f.documents = {DocumentReportRow({.id = 12,
                                      .type = "receipt",
                                      .createdAt = to,
                                      .supplier = "Оптторг",
                                      .lines = 1,
                                      .quantities = {{"шт", 10}},
                                      .totalMoney = Money::fromMinor(1489990000),
                                      .status = DocumentStatus::posted})};
    f.employees = {EmployeePerformance({"Петрова Анна Сергеевна", 3, big, Money::fromMinor(-120000000)})};
    f.cashMovements = {CashMovementReportRow({to, "collection", Money::fromMinor(-120000000),
                                              "Размен на выходные для кассы у входа со стороны парковки", longName}),
                       CashMovementReportRow({to, "deposit", big, "", "Петрова"})};

    const PdfProbe probe = printed(ControlReport(f),
                                   {ReportSection::summary, ReportSection::products, ReportSection::receipts,
                                    ReportSection::employees, ReportSection::cash},
                                   {{"shop_name", "Уют"}});

    std::vector<std::string> lines;
    std::istringstream text(probe.text());
    for (std::string line; std::getline(text, line);) lines.push_back(flat(line));
    // Counts matches within single text lines. If this equals the count over the flattened whole
    // text, no occurrence of the sum is split across a line break.
    const auto onOneLine = [&](const std::string& part) {
        std::size_t whole = 0;
        for (const std::string& line : lines) whole += occurrences(line, part);
        return whole;
    };
    const std::string all = flat(probe.text());
    for (const std::string sum : {"1 489 990,00 руб.", "14 899 900,00 руб.", "-1 200 000,00 руб."}) {
        EXPECT_GT(occurrences(all, sum), 0u) << sum << "\n" << all;
        // Equal counts show every occurrence of the sum sits whole on one line.
        EXPECT_EQ(onOneLine(sum), occurrences(all, sum)) << sum << "\n" << probe.text();
    }
    EXPECT_TRUE(contains(all, longName)) << all;
    EXPECT_TRUE(contains(all, "Размен на выходные для кассы у входа со стороны парковки")) << all;
}

TEST_F(ReportDocumentTest, QuantitiesStandInTheirProductsUnitsAndADocumentsUnitsApart) {
    ControlReport::Fields f;
    f.from = from;
    f.to = to;
    f.documents = {DocumentReportRow({.id = 3,
                                      .type = "inventory",
                                      .createdAt = to,
                                      .lines = 2,
                                      .quantities = {{"шт", 85}, {"кг", 0.45}},
                                      .status = DocumentStatus::posted})};
    f.stockMovements = {StockMovementReportRow(
        {.createdAt = to, .product = "Сыр Российский весовой", .unit = "кг", .type = "out", .quantity = -0.45})};

    const PdfProbe probe =
        printed(ControlReport(f), {ReportSection::inventory, ReportSection::stockMovements}, {{"shop_name", "Уют"}});

    const std::string text = flat(probe.text());
    // The trailing comma shows pieces and kilograms are listed as separate items. "85.45" would
    // mean the two units had been added together.
    EXPECT_TRUE(contains(text, "85 шт,")) << text;
    EXPECT_TRUE(contains(text, "0.45 кг")) << text;
    EXPECT_FALSE(contains(text, "85.45")) << text;
    EXPECT_TRUE(contains(text, "-0.45 кг")) << text;
}

TEST_F(ReportDocumentTest, ALongReportRepeatsItsHeadersCountsEverySheetAndSaysWhatTheCapsLeftOut) {
    ControlReport::Fields f;
    f.from = from;
    f.to = to;
    // 320 products against a cap of 300, so "Товар 0" to "Товар 299" are drawn and the last 20 are
    // left out. Product 0 alone has 2.5 kg, giving the "2.50 кг" checked below.
    for (int i = 0; i < 320; ++i) f.products.push_back(product("Товар " + std::to_string(i), i == 0 ? 2.5 : 3, "кг"));
    const auto receipt = [&](std::int64_t id, const char* supplier, DocumentStatus status) {
        return DocumentReportRow({.id = id,
                                  .type = "receipt",
                                  .createdAt = to,
                                  .supplier = supplier,
                                  .lines = 2,
                                  .quantities = {{"шт", 12}, {"кг", 0.5}},
                                  .totalMoney = Money::fromMinor(1250000),
                                  .status = status});
    };
    // Receipts 41 and 39 are cancelled, so "(отменён)" is expected exactly twice. All three totals
    // of 1250000 minor units print as "12 500,00 руб.".
    f.documents = {receipt(41, "Оптторг", DocumentStatus::cancelled), receipt(40, "Хлебозавод", DocumentStatus::posted),
                   receipt(39, "", DocumentStatus::cancelled)};
    for (int i = 0; i < 600; ++i) {
        // Movement i is i minutes older than `to` and worth 100+i minor units. The newest 500 are
        // i = 0 to 499, from 1,00 to 5,99 руб., and i = 500, worth 6,00 руб., is the first one
        // cut.
        f.cashMovements.push_back(
            CashMovementReportRow({to - i * 60, "deposit", Money::fromMinor(100 + i), "", "Петрова"}));
    }

    const PdfProbe probe =
        printed(ControlReport(f), {ReportSection::products, ReportSection::receipts, ReportSection::cash},
                {{"shop_name", "Уют"}});

    const std::vector<std::string> pages = probe.pageTexts();
    ASSERT_GT(pages.size(), 3u);
    ASSERT_EQ(probe.pageSizes().size(), pages.size());
    // Every sheet must end with its own number and the total count, for example "Лист 2 из 5".
    const std::string total = " из " + std::to_string(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string page = flat(pages[p]);
        EXPECT_TRUE(page.ends_with("Лист " + std::to_string(p + 1) + total)) << page;
        if (p == 0) {
            EXPECT_FALSE(contains(page, "Контрольный отчёт за"));
        } else {
            // rfind with position 0 equals 0 only when the page text starts with the running
            // header.
            EXPECT_EQ(page.rfind("Контрольный отчёт за 01.03.2024 — 31.03.2024 · Уют", 0), 0u) << page;
        }
    }
    const std::string all = flat(probe.text());
    EXPECT_TRUE(contains(all, "2.50 кг"));
    // The trailing space matches the whole name, so "Товар 300 " cannot be matched inside a longer
    // name and "Товар 299 " is checked exactly.
    EXPECT_TRUE(contains(all, "Товар 299 "));
    EXPECT_FALSE(contains(all, "Товар 300 "));
    EXPECT_EQ(occurrences(all, "Показаны первые 300 из 320"), 1u);
    EXPECT_EQ(occurrences(all, "Показаны первые 500 из 600"), 1u);
    // A cancelled receipt is listed with its total, marked so that nobody adds it up.
    EXPECT_TRUE(contains(all, "Оптторг (отменён)")) << all;
    EXPECT_TRUE(contains(all, "Хлебозавод"));
    EXPECT_FALSE(contains(all, "Хлебозавод (отменён)"));
    EXPECT_EQ(occurrences(all, "(отменён)"), 2u);
    EXPECT_EQ(occurrences(all, "12 500,00 руб."), 3u);
    EXPECT_EQ(occurrences(all, "0.50 кг"), 3u) << "each receipt's kilograms apart from its pieces";
    // The newest 500 movements: 1,00 руб. up to 5,99 руб.
    EXPECT_TRUE(contains(all, "5,99 руб."));
    EXPECT_FALSE(contains(all, "6,00 руб."));
    // Each table's header row stands on every sheet the table runs over.
    std::size_t productHeaders = 0;
    std::size_t cashHeaders = 0;
    for (const std::string& page : pages) {
        productHeaders += occurrences(flat(page), "Сумма склада");
        cashHeaders += occurrences(flat(page), "Комментарий");
    }
    // At least two header rows per table shows that each table carries its header onto a following
    // sheet.
    EXPECT_GE(productHeaders, 2u);
    EXPECT_GE(cashHeaders, 2u);
}

}  // namespace
}  // namespace kavro::test
