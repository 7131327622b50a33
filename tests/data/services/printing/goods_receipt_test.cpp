/*
 * Tests the goods receipt layout and ReceiptService. GoodsReceipt turns a sale's details into a
 * column of texts, and ReceiptService renders that column to PDF through PrintingService.
 * PrintingService passes jobs to a RecordingPrintService, so a test can inspect what was offered
 * and by which path. Each ReceiptMap starts from one default sale: number 42, two lines, a
 * discount and card payment. Each test changes that copy and checks the rows, the local time,
 * validation failures that stop before any job, roll width and page height, word wrapping and the
 * need for a Cyrillic font. The fixture fixes TZ to Moscow.
 */
#include "data/services/printing/goods_receipt.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/app_clock.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "pdf_probe.h"
#include "receipt_map.h"
#include "recording_print_service.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

// Amounts are joined to "руб." by a non-breaking space, and the thousands groups of large amounts
// use one too, as in "1 234,56".
const std::string nbsp = "\u00A0";

// Builds the receipt from the map's details and returns the column's texts in order, with no PDF
// or printing involved.
std::vector<std::string> texts(const ReceiptMap& map) { return GoodsReceipt(map.details()).column().texts(); }

bool has(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

// Copies every cell except the named column. This removes a field entirely, which setting its
// value to null cannot do.
SqlRow without(const SqlRow& row, const std::string& name) {
    SqlRow copy;
    for (const auto& [column, value] : row.cells()) {
        if (column != name) copy.append(column, value);
    }
    return copy;
}

class GoodsReceiptTest : public ::testing::Test {
protected:
    // Renders without printing and expects one page. With no pages it returns a default size, so
    // the failure is reported without indexing an empty vector.
    PdfProbe::PageSize pageOf(const ReceiptMap& map, const PrintPageFormat& format) {
        const std::vector<PdfProbe::PageSize> pages =
            PdfProbe(receipts.buildReceipt(map.details(), format)).pageSizes();
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? PdfProbe::PageSize{} : pages.front();
    }

    // Members are initialised in declaration order: the Qt scope comes first, then the services,
    // each built on the one before.
    QtApplicationScope qt_;
    // A sale stored at 21:30 UTC on 01.03.2024 shows as 02.03.2024 00:30 in this zone.
    ScopedEnv tz_{"TZ", "Europe/Moscow"};
    ReceiptMap map;
    RecordingPrintService system;
    PrintingService printing{system};
    ReceiptService receipts{printing};
};

// The whole column is compared in order, so any added, removed or reordered row fails the test.
TEST_F(GoodsReceiptTest, AMixedSaleWithADiscountShowsEveryElementAndItsLinesAddUpToTheTotal) {
    // 60,00 + 200,00 - 10,00 = 250,00: the discount row closes the gap between lines and total.
    EXPECT_EQ(texts(map), (std::vector<std::string>{
                              "Лавка у дома",
                              "ИП Петров П. П.",
                              "ИНН 770123456789",
                              "Москва, ул. Лесная, 1",
                              "ТОВАРНЫЙ ЧЕК № 42",
                              "от 02.03.2024 00:30",
                              "1. Сыр «Российский»",
                              "0,50 × 120,00" + nbsp + "руб.",
                              "60,00" + nbsp + "руб.",
                              "2. Кофе молотый",
                              "1 × 200,00" + nbsp + "руб.",
                              "200,00" + nbsp + "руб.",
                              "Всего наименований: 2",
                              "Скидка",
                              "-10,00" + nbsp + "руб.",
                              "ИТОГО",
                              "250,00" + nbsp + "руб.",
                              "Оплата",
                              "картой",
                              "Продавец",
                              "подпись",
                              "расшифровка",
                              "НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ",
                              "Спасибо за покупку!",
                          }));
}

TEST_F(GoodsReceiptTest, OptionalRowsAndTextsFollowTheSaleAndTheSettings) {
    struct Case {
        const char* scenario;
        std::function<void(ReceiptMap&)> change;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case changes a fresh map. A present text must equal a whole row, while an absent text
    // is matched as a row prefix.
    const std::vector<Case> cases = {
        {"cash payment with change",
         [](ReceiptMap& m) {
             m.sale.set("payment_method", "cash");
             // 123456 kopecks prints as "1 234,56 руб.", with non-breaking spaces both inside the
             // figure and before the currency.
             m.sale.set("change_due_minor", 123456);
         },
         {"наличными", "Сдача", "1" + nbsp + "234,56" + nbsp + "руб."},
         {"картой"}},
        {"card payment", [](ReceiptMap& m) { m.sale.set("payment_method", "card"); }, {"картой"}, {"Сдача"}},
        {"unknown payment code", [](ReceiptMap& m) { m.sale.set("payment_method", "credit"); }, {"картой"}, {}},
        {"no discount", [](ReceiptMap& m) { m.sale.set("discount_minor", 0); }, {"ИТОГО"}, {"Скидка"}},
        {"empty shop name", [](ReceiptMap& m) { m.settings["shop_name"] = ""; }, {"Магазин"}, {"Лавка у дома"}},
        {"no organisation details",
         [](ReceiptMap& m) {
             m.settings.erase("legal_name");
             m.settings["inn"] = "";
             m.settings.erase("address");
         },
         {"Лавка у дома", "ТОВАРНЫЙ ЧЕК № 42"},
         {"ИП Петров П. П.", "ИНН ", "Москва, ул. Лесная, 1"}},
        {"two of a line",
         [](ReceiptMap& m) { m.items[1].set("qty", 2.0); },
         {"2 × 200,00" + nbsp + "руб.", "400,00" + nbsp + "руб."},
         {}},
        {"a third of a kilo",
         [](ReceiptMap& m) { m.items[0].set("qty", 1.0 / 3); },
         {"0,33 × 120,00" + nbsp + "руб.", "40,00" + nbsp + "руб."},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ReceiptMap changed;
        c.change(changed);
        const std::vector<std::string> all = texts(changed);
        for (const std::string& text : c.present) EXPECT_TRUE(has(all, text)) << text;
        for (const std::string& text : c.absent) {
            EXPECT_FALSE(std::any_of(all.begin(), all.end(), [&](const std::string& t) { return t.find(text) == 0; }))
                << text;
        }
    }
}

TEST_F(GoodsReceiptTest, TheClosingLineIsTheFooterSettingEvenWhenEmptyAndTheThanksWhenMissing) {
    // An empty footer setting is still printed, as an empty last row; only a missing one brings
    // back the thanks.
    map.settings["receipt_footer"] = "";
    EXPECT_EQ(texts(map).back(), "");
    map.settings.erase("receipt_footer");
    EXPECT_EQ(texts(map).back(), "Спасибо за покупку!");
}

TEST_F(GoodsReceiptTest, TheSaleTimeIsPrintedInLocalTimeAndAnUnreadableOneAsNow) {
    EXPECT_TRUE(has(texts(map), "от 02.03.2024 00:30"));
    {
        // The override lasts until the end of this block, so the times after it are read in Moscow
        // time again.
        ScopedEnv utc("TZ", "UTC");
        EXPECT_TRUE(has(texts(map), "от 01.03.2024 21:30"));
    }
    // Pins the clock, so a created_at that cannot be read, or no created_at at all, shows this
    // instant.
    const AppClock::FixedNow now(localInstant(2026, 3, 10, 12, 5));
    map.sale.set("created_at", "вчера");
    EXPECT_TRUE(has(texts(map), "от 10.03.2026 12:05"));
    map.sale = without(map.sale, "created_at");
    EXPECT_TRUE(has(texts(map), "от 10.03.2026 12:05"));
}

TEST_F(GoodsReceiptTest, AMissingOrMistypedFieldOfTheSaleFailsInsteadOfPrintingMadeUpFigures) {
    struct Case {
        const char* field;
        std::function<void(ReceiptMap&)> change;
    };
    // Each case removes a field or gives it the wrong type: a string total, a null total, a string
    // quantity or a fractional price in kopecks.
    const std::vector<Case> cases = {
        {"sale.id", [](ReceiptMap& m) { m.sale = without(m.sale, "id"); }},
        {"sale.total_minor", [](ReceiptMap& m) { m.sale = without(m.sale, "total_minor"); }},
        {"sale.total_minor", [](ReceiptMap& m) { m.sale.set("total_minor", "250"); }},
        {"sale.total_minor", [](ReceiptMap& m) { m.sale.set("total_minor", nullptr); }},
        {"sale.change_due_minor", [](ReceiptMap& m) { m.sale = without(m.sale, "change_due_minor"); }},
        {"sale.discount_minor", [](ReceiptMap& m) { m.sale = without(m.sale, "discount_minor"); }},
        {"sale.payment_method", [](ReceiptMap& m) { m.sale = without(m.sale, "payment_method"); }},
        {"items.name", [](ReceiptMap& m) { m.items[1] = without(m.items[1], "name"); }},
        {"items.qty", [](ReceiptMap& m) { m.items[0] = without(m.items[0], "qty"); }},
        {"items.qty", [](ReceiptMap& m) { m.items[0].set("qty", "0.5"); }},
        {"items.price_minor", [](ReceiptMap& m) { m.items[0] = without(m.items[0], "price_minor"); }},
        {"items.price_minor", [](ReceiptMap& m) { m.items[0].set("price_minor", 120.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ReceiptMap broken;
        c.change(broken);
        // Printing must throw std::invalid_argument, and the message must name the field inside
        // «».
        try {
            receipts.printReceipt(broken.details());
            ADD_FAILURE() << "printed";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("«") + c.field + "»"), std::string::npos) << e.what();
        }
        // Building the PDF alone rejects the same input.
        EXPECT_THROW(receipts.buildReceipt(broken.details(), PrintPageFormat::a4()), std::invalid_argument);
    }
    // Nothing reached the print system, not even the dialog.
    EXPECT_TRUE(system.jobs.empty());
}

TEST_F(GoodsReceiptTest, TheRollWidthSettingIsReadLenientlyAndClamped) {
    // Widths are clamped to 40–120 mm: 30 becomes 40 and 200 becomes 120. Surrounding spaces are
    // trimmed, so " 57.5 " gives 57.5. Missing, empty, unparseable, non-finite, overflowing and
    // comma-decimal values fall back to 80 mm.
    const std::vector<std::pair<std::optional<std::string>, double>> cases = {
        {"58", 58},  {"30", 40},   {"200", 120},  {"abc", 80},      {std::nullopt, 80}, {"", 80},     {"nan", 80},
        {"inf", 80}, {"-inf", 80}, {"1e400", 80}, {" 57.5 ", 57.5}, {"58,5", 80},       {"120", 120}, {"40", 40},
    };
    for (const auto& [setting, widthMm] : cases) {
        SCOPED_TRACE(setting.value_or("(missing)"));
        ReceiptMap changed;
        if (setting)
            changed.settings["receipt_width_mm"] = *setting;
        else
            changed.settings.erase("receipt_width_mm");
        // The recorder is shared by the whole fixture, so it is cleared before each case and
        // system.jobs[0] is always this case's job.
        system.jobs.clear();
        receipts.printReceipt(changed.details());
        ASSERT_EQ(system.jobs.size(), 1u);
        // The roll is offered at the chosen width and a height of 220 mm.
        EXPECT_EQ(system.jobs[0].offered, PrintPageFormat::millimetres(widthMm, 220));
        EXPECT_EQ(system.jobs[0].jobName, "Товарный чек");
        EXPECT_EQ(system.jobs[0].fileName, "Товарный чек №42");
        EXPECT_TRUE(system.jobs[0].usePrinterSettings);
    }
}

TEST_F(GoodsReceiptTest, ReceiptsGoStraightToTheConfiguredPrinterOnlyWhenDirectPrintingIsOn) {
    system.printerList = {{"till", "Касса", false, true}};
    map.settings["printer_url"] = "till";
    for (const auto& [flag, path] : std::vector<std::pair<std::string, std::string>>{
             {"1", "direct"}, {"0", "dialog"}, {"yes", "dialog"}, {"", "dialog"}}) {
        SCOPED_TRACE(flag);
        map.settings["receipt_direct_print"] = flag;
        system.jobs.clear();
        receipts.printReceipt(map.details());
        ASSERT_EQ(system.jobs.size(), 1u);
        EXPECT_EQ(system.jobs[0].path, path);
    }
}

// Widths up to and including 120 mm count as rolls, whose height follows the content. A4 keeps its
// fixed size.
TEST_F(GoodsReceiptTest, ARollPageIsAsLongAsItsLinesNeedAndASheetKeepsItsSize) {
    const auto withLines = [this](int count) {
        ReceiptMap changed;
        changed.items.clear();
        for (int i = 0; i < count; ++i) {
            changed.items.push_back({{"name", "Товар " + std::to_string(i + 1)}, {"qty", 1.0}, {"price_minor", 100}});
        }
        return changed;
    };
    struct Case {
        const char* scenario;
        ReceiptMap receipt;
        PrintPageFormat format;
        double widthMm;
        double heightMm;
    };
    const std::vector<Case> cases = {
        {"58 mm, 2 lines", withLines(2), PrintPageFormat::millimetres(58, 220), 58, 130},
        {"80 mm, 5 lines", withLines(5), PrintPageFormat::millimetres(80, 220), 80, 175},
        {"80 mm, 40 lines", withLines(40), PrintPageFormat::millimetres(80, 220), 80, 520},
        {"80 mm, 45 lines", withLines(45), PrintPageFormat::millimetres(80, 220), 80, 520},
        {"exactly 120 mm is a roll", withLines(2), PrintPageFormat::millimetres(120, 297), 120, 130},
        {"A4 keeps its size", withLines(2), PrintPageFormat::a4(), 210, 297},
        {"A4 with 60 lines still one A4 page", withLines(60), PrintPageFormat::a4(), 210, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const PdfProbe::PageSize page = pageOf(c.receipt, c.format);
        // The PDF writer keeps page sizes to whole points.
        EXPECT_NEAR(page.width, mm(c.widthMm), 0.5);
        EXPECT_NEAR(page.height, mm(c.heightMm), 0.5);
    }
}

TEST_F(GoodsReceiptTest, LongNamesLengthenTheRollSoNothingIsCutOff) {
    std::string longName;
    // Sixty repetitions of "очень " make each name wrap over many lines of a 58 mm roll.
    for (int i = 0; i < 60; ++i) longName += "очень ";
    for (SqlRow& item : map.items) item.set("name", longName + "длинное название");
    const std::string pdf = receipts.buildReceipt(map.details(), PrintPageFormat::millimetres(58, 220));
    const PdfProbe probe(pdf);
    // The roll must be more than ten points taller than a two-line receipt, and the last row must
    // still be present.
    EXPECT_GT(probe.pageSizes().at(0).height, mm(130) + 10);
    EXPECT_NE(probe.text().find("Спасибо за покупку!"), std::string::npos);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(flat(text));
    // Splits the flattened text at whitespace.
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

// pdftotext gives a piece of a word broken across lines as a word of its own.
TEST_F(GoodsReceiptTest, OnEveryRollWidthTextBreaksOnlyBetweenWords) {
    struct Case {
        double widthMm;
        std::int64_t totalMinor;
    };
    // The large total 123 456,78, on the narrow rolls, makes amount rows long enough to wrap.
    for (const Case c : {Case{40, 68990}, Case{40, 12345678}, Case{58, 68990}, Case{58, 12345678}, Case{80, 68990}}) {
        SCOPED_TRACE(testing::Message() << c.widthMm << " mm, total " << c.totalMinor);
        ReceiptMap receipt;
        receipt.sale.set("total_minor", c.totalMinor);
        receipt.sale.set("payment_method", "cash");
        receipt.sale.set("change_due_minor", 1010);
        receipt.items[1].set("price_minor", c.totalMinor);
        const std::string text =
            PdfProbe(receipts.buildReceipt(receipt.details(), PrintPageFormat::millimetres(c.widthMm, 220))).text();
        const std::vector<std::string> printed = words(text);
        // Every word of every column text must appear whole in the PDF's words, so a word split
        // across two lines would fail.
        for (const std::string& part : texts(receipt)) {
            for (const std::string& word : words(part)) {
                EXPECT_TRUE(std::find(printed.begin(), printed.end(), word) != printed.end()) << word << "\n" << text;
            }
        }
    }
}

TEST_F(GoodsReceiptTest, OnTheNarrowestRollTheTotalStandsUnderItsCaption) {
    map.sale.set("total_minor", 68990);
    const std::string text =
        PdfProbe(receipts.buildReceipt(map.details(), PrintPageFormat::millimetres(40, 220))).text();
    // On a 40 mm roll the total gets its own line, directly after the "ИТОГО" line.
    EXPECT_TRUE(contains(text, "ИТОГО\n689,90 руб.\n")) << text;
}

TEST_F(GoodsReceiptTest, ThePdfCarriesTheRussianTextInItsFonts) {
    const std::string text =
        PdfProbe(receipts.buildReceipt(map.details(), PrintPageFormat::millimetres(80, 220))).text();
    // Finding these Cyrillic strings in the extracted text shows that the embedded fonts map their
    // glyphs back to the letters.
    for (const char* expected : {"ТОВАРНЫЙ ЧЕК № 42", "от 02.03.2024 00:30", "0,50 × 120,00 руб.", "Скидка",
                                 "-10,00 руб.", "ИТОГО", "250,00 руб.", "картой", "НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(GoodsReceiptTest, WithoutACyrillicFontNothingIsPrinted) {
    TempDir dir;
    // Both font paths point to files that do not exist in a new temporary directory.
    PrintingService noFonts(system, {{dir.file("absent.ttf")}, {dir.file("absent-bold.ttf")}});
    ReceiptService withoutFonts(noFonts);
    try {
        withoutFonts.printReceipt(map.details());
        ADD_FAILURE() << "printed";
    } catch (const std::exception& e) {
        // Printing fails with this message, and no job is recorded.
        EXPECT_STREQ(e.what(), "Не найден шрифт для печати");
    }
    EXPECT_TRUE(system.jobs.empty());
}

}  // namespace
}  // namespace kavro::test
