/*
 * Tests for label printing. They check how a label template turns into stored settings and a sheet
 * page format, and how products fill the label slots across sheets. They check that bad input is
 * refused before any job or printer query. For the labels that do print, they check the print
 * path, the page sizes and what each label shows. Each fixture joins a RecordingPrintService, a
 * PrintingService and a LabelPrintService, so every print lands in `system.jobs`. Rendered PDFs
 * are checked through PdfProbe for page sizes, text and readable QR codes.
 */
#include "data/services/printing/label_print_service.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/services/printing/pdf/qr_code.h"
#include "data/services/printing/printing_service.h"
#include "label_products.h"
#include "pdf_probe.h"
#include "recording_print_service.h"
#include "support/qt/qt_application.h"

namespace kavro::test {
namespace {

// The UTF-8 no-break space. The price texts join digit groups and the currency with it, so the
// expected strings are built with it.
const std::string nbsp = "\u00A0";
// NaN and infinity below check that sizes, gaps and margins must be finite numbers, not merely
// positive or non-negative ones.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Starts from default Fields and lets a lambda change only what a case cares about. An empty
// function keeps every default.
LabelTemplate layout(std::function<void(LabelTemplate::Fields&)> change = {}) {
    LabelTemplate::Fields fields;
    if (change) change(fields);
    return LabelTemplate(fields);
}

class LabelPrintServiceTest : public ::testing::Test {
protected:
    // Members are built in declaration order. `printing` holds `system` and `labels` holds
    // `printing`, so this order gives each service a constructed dependency, and the Qt scope is
    // built first and destroyed last.
    QtApplicationScope qt_;
    RecordingPrintService system;
    PrintingService printing{system};
    LabelPrintService labels{printing};
};

// Start position and copies are absent from the settings while every show flag is written as "1"
// or "0". The margin 45.04 is written as "45.0", while whole widths and gaps are written without a
// fraction.
TEST(LabelTemplateTest, SettingsKeepTheLastingFieldsInTheirOrderAndForm) {
    const LabelTemplate shown = layout([](LabelTemplate::Fields& f) {
        f.widthMm = 45;
        f.heightMm = 60.5;
        f.gapXMm = 2;
        f.gapYMm = 2.5;
        f.marginMm = 45.04;
        f.columns = 3;
        f.rows = 8;
        f.startPosition = 5;
        f.copies = 7;
        f.showPrice = false;
        f.showCode = false;
    });
    EXPECT_EQ(shown.toSettings(), (std::vector<std::pair<std::string, std::string>>{
                                      {"label_width_mm", "45"},
                                      {"label_height_mm", "60.5"},
                                      {"label_columns", "3"},
                                      {"label_rows", "8"},
                                      {"label_gap_x_mm", "2"},
                                      {"label_gap_y_mm", "2.5"},
                                      {"label_margin_mm", "45.0"},
                                      {"label_show_name", "1"},
                                      {"label_show_price", "0"},
                                      {"label_show_sku", "1"},
                                      {"label_show_code", "0"},
                                  }));
}

// Width is 3 × 70 + 2 × 2 + 2 × 5 = 224 mm and height is 8 × 37 + 7 × 2 + 2 × 5 = 320 mm. The
// sheet margin is part of the page, so the page format's own margins are all zero.
TEST(LabelSheetTest, ASheetMeasuresItsMarginsLabelsAndTheGapsBetweenThem) {
    const PrintPageFormat format = LabelPrintService::sheetFormat(LabelTemplate(threeByEightSheet()));
    EXPECT_NEAR(format.width, mm(224), 1e-9);
    EXPECT_NEAR(format.height, mm(320), 1e-9);
    EXPECT_EQ(format.marginLeft + format.marginTop + format.marginRight + format.marginBottom, 0);
}

// In the 2 × 2 case, start 3 leaves slots 1 and 2 empty. Three copies of the first product take
// slots 3 and 4 and the first slot of sheet two, and the second product's three copies fill the
// rest. On a 3 × 1 sheet with one copy each, the unused third slot is a null entry.
TEST(LabelSheetTest, LabelsFillTheSlotsFromTheStartPositionWithAllCopiesOfAProductTogether) {
    const std::vector<Product> products = {labelProduct("Чай", "1"), labelProduct("Кофе", "2")};
    const auto names = [&](const LabelTemplate& t) {
        std::vector<std::vector<std::string>> sheets;
        for (const auto& sheet : LabelPrintService::sheets(products, t)) {
            sheets.emplace_back();
            // Null marks an empty slot, before the start position or after the last copy.
            for (const Product* p : sheet) sheets.back().push_back(p == nullptr ? "-" : p->name());
        }
        return sheets;
    };
    EXPECT_EQ(names(layout([](LabelTemplate::Fields& f) {
                  f.columns = 2;
                  f.rows = 2;
                  f.startPosition = 3;
                  f.copies = 3;
              })),
              (std::vector<std::vector<std::string>>{{"-", "-", "Чай", "Чай"}, {"Чай", "Кофе", "Кофе", "Кофе"}}));
    EXPECT_EQ(names(layout([](LabelTemplate::Fields& f) {
                  f.columns = 3;
                  f.rows = 1;
              })),
              (std::vector<std::vector<std::string>>{{"Чай", "Кофе", "-"}}));
}

// Every case runs through both printing and building and must throw the same FormatException.
// Afterwards no job may exist and no printer may have been queried, which shows the checks come
// first.
TEST_F(LabelPrintServiceTest, WhatCannotBePrintedIsRefusedBeforeAnythingIsDrawnOrShown) {
    const std::vector<Product> good = {labelProduct("Чай", "4600000000011"), labelProduct("Кофе", "ABC-2")};
    const auto with = [&](std::vector<Product> extra) {
        std::vector<Product> all = good;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Columns and rows must each lie in 1..100. Negatives, zero and 101 all give this one message.
    const std::string counts = "Этикеток в ряду и рядов на листе должно быть от 1 до 100";
    const std::string sizes = "Ширина и высота этикетки должны быть больше нуля";
    const std::string gaps = "Промежутки между этикетками и поле листа не могут быть отрицательными";
    struct Case {
        const char* scenario;
        std::vector<Product> products;
        LabelTemplate layout;
        std::string message;
    };
    // The cases also fix the order of the checks. An empty code is reported before an invalid
    // start position, and before a too-long code even when the long one comes earlier in the list.
    // A code of only spaces and tabs counts as empty.
    const std::vector<Case> cases = {
        {"no products", {}, layout(), "Выберите товары для печати"},
        {"a code of blanks among good ones", with({labelProduct("Без кода", " \t ")}), layout(),
         "Сначала создайте код для товара «Без кода»"},
        {"an empty code before a start outside the sheet", with({labelProduct("Пусто", "")}),
         layout([](auto& f) { f.startPosition = 9; }), "Сначала создайте код для товара «Пусто»"},
        {"a code too long for a QR code", with({labelProduct("Длинный", std::string(3000, 'x'))}), layout(),
         "Код товара «Длинный» слишком длинный для QR-кода"},
        {"an empty code is named before a long one",
         with({labelProduct("Длинный", std::string(3000, 'x')), labelProduct("Пусто", "")}), layout(),
         "Сначала создайте код для товара «Пусто»"},
        {"no columns", good, layout([](auto& f) { f.columns = 0; }), counts},
        {"101 columns", good, layout([](auto& f) { f.columns = 101; }), counts},
        {"101 rows", good, layout([](auto& f) { f.rows = 101; }), counts},
        {"negative columns and rows", good, layout([](auto& f) {
             f.columns = -2;
             f.rows = -2;
         }),
         counts},
        {"negative width", good, layout([](auto& f) { f.widthMm = -1; }), sizes},
        {"zero height", good, layout([](auto& f) { f.heightMm = 0; }), sizes},
        {"width not a number", good, layout([](auto& f) { f.widthMm = nan; }), sizes},
        {"infinite height", good, layout([](auto& f) { f.heightMm = inf; }), sizes},
        {"negative gap across", good, layout([](auto& f) { f.gapXMm = -0.5; }), gaps},
        {"gap down not a number", good, layout([](auto& f) { f.gapYMm = nan; }), gaps},
        {"infinite margin", good, layout([](auto& f) { f.marginMm = inf; }), gaps},
        {"negative margin", good, layout([](auto& f) { f.marginMm = -2; }), gaps},
        {"start 0", good, layout([](auto& f) { f.startPosition = 0; }), "Начальная позиция должна быть от 1 до 1"},
        {"start 4 on one label", good, layout([](auto& f) { f.startPosition = 4; }),
         "Начальная позиция должна быть от 1 до 1"},
        {"start 5 on 2 x 2", good, layout([](auto& f) {
             f.columns = 2;
             f.rows = 2;
             f.startPosition = 5;
         }),
         "Начальная позиция должна быть от 1 до 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        for (const bool viaPrint : {true, false}) {
            try {
                if (viaPrint)
                    labels.printLabels(c.products, {{"printer_url", "labels"}}, c.layout);
                else
                    labels.buildLabels(c.products, c.layout);
                ADD_FAILURE() << "accepted";
            } catch (const FormatException& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
    EXPECT_TRUE(system.jobs.empty());
    EXPECT_EQ(system.printerQueries, 0);
}

// The boundaries themselves pass: 100 columns and 100 rows, zero gaps and margin, start 10000 (the
// last of 100 × 100 slots) and a 2900-character code.
TEST_F(LabelPrintServiceTest, TheLimitsThemselvesAreAccepted) {
    const std::vector<Product> one = {labelProduct("Чай", std::string(2900, 'x'))};
    EXPECT_NO_THROW(LabelPrintService::check(one, layout([](auto& f) {
                                                 f.columns = 100;
                                                 f.rows = 100;
                                                 f.gapXMm = 0;
                                                 f.gapYMm = 0;
                                                 f.marginMm = 0;
                                                 f.startPosition = 10000;
                                             })));
}

TEST_F(LabelPrintServiceTest, LabelsPrintThroughTheSheetFormatUnscaledAndDirectWheneverAPrinterIsSet) {
    // Fields are address, name, default flag and availability. "labels" is listed and available,
    // so it can be printed to directly.
    system.printerList = {{"labels", "Этикетки", false, true}};
    const std::vector<Product> products = {labelProduct("Чай", "4600000000011")};
    const LabelTemplate sheet = layout([](auto& f) {
        f.columns = 2;
        f.rows = 3;
    });
    // The direct path is taken only for a listed, available, non-empty printer address. An empty
    // address and absent settings both open the dialog.
    labels.printLabels(products, {{"printer_url", "labels"}}, sheet);
    labels.printLabels(products, {{"printer_url", ""}}, sheet);
    labels.printLabels(products, {}, sheet);
    ASSERT_EQ(system.jobs.size(), 3u);
    EXPECT_EQ(system.jobs[0].path, "direct");
    EXPECT_EQ(system.jobs[1].path, "dialog");
    EXPECT_EQ(system.jobs[2].path, "dialog");
    for (const RecordingPrintService::Job& job : system.jobs) {
        EXPECT_EQ(job.jobName, "QR-этикетки товаров");
        // Every path offers the template's own sheet format and does not let printer settings
        // override it.
        EXPECT_EQ(job.offered, LabelPrintService::sheetFormat(sheet));
        EXPECT_FALSE(job.usePrinterSettings);
    }
}

TEST_F(LabelPrintServiceTest, TheSheetsKeepTheTemplateSizeWhateverPaperTheDialogSettlesOn) {
    // The dialog settles on A4, yet each page must still measure 40 × 25 mm. With the default
    // single-label sheet, two products give two pages.
    system.chosenFormat = PrintPageFormat::a4();
    const LabelTemplate sheet = layout([](auto& f) {
        f.widthMm = 40;
        f.heightMm = 25;
        f.marginMm = 0;
    });
    labels.printLabels({labelProduct("Чай", "1"), labelProduct("Кофе", "2")}, {}, sheet);
    ASSERT_EQ(system.jobs.size(), 1u);
    const std::vector<PdfProbe::PageSize> pages = PdfProbe(system.jobs[0].pdf).pageSizes();
    ASSERT_EQ(pages.size(), 2u);
    for (const PdfProbe::PageSize& page : pages) {
        EXPECT_NEAR(page.width, mm(40), 0.5);
        EXPECT_NEAR(page.height, mm(25), 0.5);
    }
}

TEST_F(LabelPrintServiceTest, ALabelShowsTheChosenTextsAroundItsCode) {
    // A price of 123456 minor units prints as "1 234,56 руб." with no-break spaces. The article
    // gets an "Арт. " prefix.
    const Product tea = labelProduct("Чай чёрный", "4600000000011", 123456, "CH-100");
    EXPECT_EQ(LabelPrintService::labelContent(tea, layout()).texts(),
              (std::vector<std::string>{"Чай чёрный", "1" + nbsp + "234,56" + nbsp + "руб.", "Арт. CH-100",
                                        "4600000000011"}));
    // The default price is 15000 minor units, so "150,00 руб.". An empty article adds no line at
    // all.
    EXPECT_EQ(LabelPrintService::labelContent(labelProduct("Кофе", "ABC-2"), layout()).texts(),
              (std::vector<std::string>{"Кофе", "150,00" + nbsp + "руб.", "ABC-2"}));
    EXPECT_EQ(LabelPrintService::labelContent(tea, layout([](auto& f) {
                                                  f.showName = false;
                                                  f.showSku = false;
                                              }))
                  .texts(),
              (std::vector<std::string>{"1" + nbsp + "234,56" + nbsp + "руб.", "4600000000011"}));
}

TEST_F(LabelPrintServiceTest, AloneOnItsLabelTheCodeIsCentredAtFiftyFivePercentOfTheShorterSide) {
    // With every text hidden, the code is alone on a 40 × 25 mm label. The square is 0.55 × 25 =
    // 13.75 mm, centred at (20, 12.5) mm.
    const LabelTemplate sheet = layout([](auto& f) {
        f.widthMm = 40;
        f.heightMm = 25;
        f.marginMm = 0;
        f.showName = false;
        f.showPrice = false;
        f.showSku = false;
        f.showCode = false;
    });
    const PdfProbe probe(labels.buildLabels({labelProduct("Чай", "4600000000011")}, sheet));
    const std::vector<PdfProbe::Code> codes = probe.codesIn(1, 0, 0, mm(40), mm(25));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].text, "4600000000011");
    // The square is 55 % of the shorter side; its modules leave two of white on every side.
    const int modules = QrCode::encode("4600000000011")->size();
    EXPECT_NEAR(codes[0].side, mm(0.55 * 25) * modules / (modules + 4), mm(0.5));
    EXPECT_NEAR(codes[0].centerX, mm(20), mm(0.5));
    EXPECT_NEAR(codes[0].centerY, mm(12.5), mm(0.5));
}

TEST_F(LabelPrintServiceTest, TheCodesSquareKeepsAQuietZoneOfTwoModulesWithOrWithoutTextsAroundIt) {
    struct Case {
        const char* scenario;
        bool texts;
        double widthMm;
        double heightMm;
    };
    // The second case is a 30 × 30 mm label with name and price, so the square is 16.5 mm. Each
    // case's module is the square divided by module count plus four.
    for (const Case c : {Case{"code alone", false, 40, 25}, Case{"name and price around it", true, 30, 30}}) {
        SCOPED_TRACE(c.scenario);
        const LabelTemplate sheet = layout([&](auto& f) {
            f.widthMm = c.widthMm;
            f.heightMm = c.heightMm;
            f.marginMm = 0;
            f.showName = c.texts;
            f.showPrice = c.texts;
            f.showSku = false;
            f.showCode = false;
        });
        const std::string code = "4600000000011";
        const PdfProbe probe(labels.buildLabels({labelProduct("Чай чёрный байховый", code, 99900)}, sheet));
        const std::vector<PdfProbe::Code> found = probe.codesIn(1, 0, 0, mm(c.widthMm), mm(c.heightMm));
        ASSERT_EQ(found.size(), 1u);
        const double side = mm(0.55 * std::min(c.widthMm, c.heightMm));
        const double module = side / (QrCode::encode(code)->size() + 4);
        const double left = found[0].centerX - side / 2;
        const double top = found[0].centerY - side / 2;
        // A band of one and a half modules along each edge, inside the square.
        const double band = 1.5 * module;
        EXPECT_EQ(probe.darkPixels(1, left, top, side, band), 0);
        EXPECT_EQ(probe.darkPixels(1, left, top + side - band, side, band), 0);
        EXPECT_EQ(probe.darkPixels(1, left, top, band, side), 0);
        EXPECT_EQ(probe.darkPixels(1, left + side - band, top, band, side), 0);
        // Cut out at its square alone, the code still reads.
        const std::vector<PdfProbe::Code> alone = probe.codesIn(1, left, top, side, side, true);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].text, code);
    }
}

TEST_F(LabelPrintServiceTest, ALongNameTakesAtMostTwoLines) {
    const std::string name = "Чай чёрный байховый листовой высшего сорта с бергамотом и лепестками василька финал";
    // On a 40 mm wide label this long name cannot fit two lines. Its first words must appear and
    // its last word must be cut off.
    const LabelTemplate sheet = layout([](auto& f) { f.widthMm = 40; });
    const std::string text = PdfProbe(labels.buildLabels({labelProduct(name, "1")}, sheet)).text();
    EXPECT_NE(text.find("Чай чёрный"), std::string::npos) << text;
    EXPECT_EQ(text.find("финал"), std::string::npos) << text;
}

}  // namespace
}  // namespace kavro::test
