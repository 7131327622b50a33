/*
 * Tests how a sample control report becomes the report letter (subject, plain text, HTML) and the
 * JSON request body for the delivery service. The fixture pins the time zone so that
 * `localInstant` dates and the `generatedAt` stamp come out the same on every machine. `body()`
 * builds one fixed input that varies only in sections and settings, and parses the returned string
 * back into JSON. The tests check escaping, the sign of a loss, member order, the shop-name
 * fallback and which section arrays get filled.
 */
#include "data/services/delivery/report_request.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/services/delivery/report_letter.h"
#include "data/services/delivery/report_samples.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Json = nlohmann::ordered_json;
// Money figures group thousands with this no-break space, as in 1 400,00 or 1 234 567,89.
constexpr const char* kNbsp = "\u00a0";

class ReportRequestTest : public ::testing::Test {
protected:
    // Holds TZ for the fixture's lifetime and is declared before `first_` and `last_`, so those
    // members are built under Moscow time.
    test::ScopedEnv tz_{"TZ", "Europe/Moscow"};
    const Instant first_ = localInstant(2024, 3, 1);
    const Instant last_ = localInstant(2024, 3, 31);

    // The fixed label, PDF data, recipients and `generatedAt` below are what the later tests
    // compare against; only the sections and settings change per test.
    Json body(const ReportSectionSet& sections, const std::map<std::string, std::string>& settings) {
        const ReportRequestInput input{.first = first_,
                                       .last = last_,
                                       .label = "01.03.2024 — 31.03.2024",
                                       .pdfBase64 = "JVBERi0=",
                                       .recipients = {"owner@shop.ru", "boss@shop.ru"},
                                       .sections = sections,
                                       .generatedAt = localInstant(2024, 4, 1, 9, 0, 5)};
        // `ordered_json` keeps members in the order `reportRequestBody` wrote them, which the
        // member-order check relies on.
        return Json::parse(reportRequestBody(input, test::sampleControlReport(first_, last_), settings));
    }
};

TEST_F(ReportRequestTest, LetterTextAndHtml) {
    const ReportSummary summary = test::sampleControlReport(first_, last_).summary();
    // The ampersand and angle brackets in the shop name test escaping: they stay raw in the
    // subject and text but are escaped in the HTML.
    const ReportLetter letter = ReportLetter::build("01.03.2024 — 31.03.2024", "Лавка & <Ко>", summary);

    EXPECT_EQ(letter.subject, "Отчёт магазина «Лавка & <Ко>» за 01.03.2024 — 31.03.2024");
    EXPECT_EQ(letter.text, std::string("Отчёт магазина «Лавка & <Ко>» за 01.03.2024 — 31.03.2024\n"
                                       "Период: 01.03.2024 — 31.03.2024\n\n"
                                       "Выручка: 1") +
                               kNbsp +
                               "400,00 руб.\n"
                               "Прибыль: 560,00 руб.\n"
                               "Продаж: 3\n"
                               "Средняя сумма продажи: 500,00 руб.\n"
                               "Стоимость остатков: 1" +
                               kNbsp + "234" + kNbsp +
                               "567,89 руб.\n\n"
                               "Полный отчёт — во вложении, файл PDF.\n"
                               "Письмо отправлено программой «Kavro» автоматически, отвечать на него не нужно.");

    // Every table cell shares this style; value cells also get right alignment and nowrap, so an
    // amount never wraps at its no-break spaces.
    const std::string cell = "padding:6px 10px;border-bottom:1px solid #dddddd;";
    auto row = [&](const std::string& name, const std::string& value) {
        return "<tr><td style=\"" + cell + "\">" + name + "</td><td style=\"" + cell +
               "text-align:right;white-space:nowrap;\">" + value + "</td></tr>";
    };
    EXPECT_EQ(letter.html,
              "<html><body style=\"margin:0;padding:16px;background-color:#ffffff;\">"
              "<div style=\"font-family:Arial,Helvetica,sans-serif;font-size:14px;line-height:1.45;color:#000000;"
              "max-width:640px;\">"
              "<p style=\"margin:0 0 4px 0;font-weight:bold;\">Отчёт магазина «Лавка &amp; &lt;Ко&gt;» за "
              "01.03.2024 — 31.03.2024</p>"
              "<p style=\"margin:0 0 14px 0;\">Период: 01.03.2024 — 31.03.2024</p>"
              "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
              "style=\"border-collapse:collapse;width:100%;font-size:14px;color:#000000;\">" +
                  row("Выручка", std::string("1") + kNbsp + "400,00 руб.") + row("Прибыль", "560,00 руб.") +
                  row("Продаж", "3") + row("Средняя сумма продажи", "500,00 руб.") +
                  row("Стоимость остатков", std::string("1") + kNbsp + "234" + kNbsp + "567,89 руб.") +
                  "</table>"
                  "<p style=\"margin:14px 0 0 0;\">Полный отчёт — во вложении, файл PDF.</p>"
                  "<p style=\"margin:14px 0 0 0;font-size:12px;color:#555555;\">Письмо отправлено программой "
                  "«Kavro» автоматически, отвечать на него не нужно.</p></div></body></html>");

    // Ampersand, angle brackets and double quotes are escaped, while the single quote is left as
    // it is.
    EXPECT_EQ(escapeHtml("a&b<c>\"d\" 'e'"), "a&amp;b&lt;c&gt;&quot;d&quot; 'e'");
}

TEST_F(ReportRequestTest, ANegativeProfitKeepsItsSign) {
    // A revenue of 100,00 minus a cost of 300,00 gives a profit of -200,00, printed with its minus
    // sign.
    const ReportSummary loss(
        {.salesRevenue = Money::fromMinor(10000), .salesCost = Money::fromMinor(30000), .receiptCount = 1});
    const ReportLetter letter = ReportLetter::build("01.03.2024", "Магазин", loss);
    EXPECT_NE(letter.text.find("Прибыль: -200,00 руб.\n"), std::string::npos);
}

TEST_F(ReportRequestTest, BodyMembersInOrderWithThePeriodAndFigures) {
    // The padded shop name is expected back trimmed in `shopName`, the subject and the HTML.
    const Json json = body({ReportSection::summary, ReportSection::cash}, {{"shop_name", "  Лавка & Ко  "}});

    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, test::kRequestMembers);
    EXPECT_EQ(json["subject"], "Отчёт магазина «Лавка & Ко» за 01.03.2024 — 31.03.2024");
    EXPECT_NE(json["html"].get<std::string>().find("Лавка &amp; Ко"), std::string::npos);
    // The file name is built from the period's first and last dates; the base64 data is passed
    // through unchanged.
    EXPECT_EQ(json["pdf"].dump(), R"({"filename":"otchet-2024-03-01-2024-03-31.pdf","base64":"JVBERi0="})");
    EXPECT_EQ(json["recipients"], (Json{"owner@shop.ru", "boss@shop.ru"}));
    EXPECT_EQ(json["shopName"], "Лавка & Ко");
    EXPECT_EQ(json["period"].dump(), R"({"from":"01.03.2024","to":"31.03.2024","label":"01.03.2024 — 31.03.2024"})");
    // Local wall time with milliseconds and no zone suffix.
    EXPECT_EQ(json["generatedAt"], "2024-04-01T09:00:05.000");
    EXPECT_EQ(json["sections"], (Json{"summary", "cash"}));
    // Revenue is 1 500,00 minus 100,00 of returns, cost is 900,00 minus 60,00, and profit is 1400
    // − 840 = 560.
    EXPECT_EQ(json["summary"].dump(), R"({"revenue":1400.0,"cost":840.0,"profit":560.0,"salesCount":3,)"
                                      R"("avgCheck":500.0,"stockValue":1234567.89,"productCount":7})");
    EXPECT_TRUE(json["summary"]["salesCount"].is_number_integer());
    // Sections that were not chosen still appear, as empty arrays rather than missing members.
    for (const char* empty :
         {"topProducts", "lowStock", "products", "documents", "employees", "cashMovements", "stockMovements"}) {
        EXPECT_EQ(json[empty], Json::array()) << empty;
    }
}

TEST_F(ReportRequestTest, TopAndLowStockOnlyWhenChosenAndABlankShopName) {
    // A shop name of only spaces falls back to the default name.
    const Json json = body({ReportSection::topProducts, ReportSection::lowStock}, {{"shop_name", "   "}});
    EXPECT_EQ(json["shopName"], "Магазин");
    // A minor amount of 12345 is written as 123.45.
    EXPECT_EQ(json["topProducts"].dump(), R"([{"name":"Молоко","quantity":2.5,"unit":"л","revenue":123.45}])");
    EXPECT_EQ(json["lowStock"].dump(), R"([{"name":"Хлеб","stock":1.0,"minStock":5.0,"unit":"шт"}])");
    for (const char* empty : {"products", "documents", "employees", "cashMovements", "stockMovements"}) {
        EXPECT_EQ(json[empty], Json::array()) << empty;
    }
}

}  // namespace
}  // namespace kavro
