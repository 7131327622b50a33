/*
 * Turns one delivery's inputs and a control report into the JSON body sent to the report service.
 * The letter supplies subject, text and HTML. The shop name comes from the same settings call for
 * both the letter and the body, so the two agree. ordered_json keeps members in insertion order,
 * so the order of the assignments below is their order in the output. Top products and low stock
 * are filled only when their section is chosen; otherwise they are sent as empty arrays. Money
 * amounts leave as JSON numbers in roubles.
 */
#include "data/services/delivery/report_request.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text/trim.h"
#include "data/services/delivery/delivery_text.h"
#include "data/services/delivery/report_letter.h"
#include "domain/models/report_section_value.h"
#include "domain/reports/control_report.h"

namespace kavro {

namespace {

using Json = nlohmann::ordered_json;

// The amount goes out as a JSON number, not as the formatted text the letter uses.
double roubles(Money amount) { return amount.toDouble(); }

// A linear search over the set as a sequence.
bool chosen(const ReportSectionSet& sections, ReportSection section) {
    return std::find(sections.begin(), sections.end(), section) != sections.end();
}

}  // namespace

// Example: shop_name "  Ромашка " gives "Ромашка", and "   " gives "Магазин".
std::string reportShopName(const std::map<std::string, std::string>& settings) {
    const auto it = settings.find("shop_name");
    const std::string name = it == settings.end() ? std::string() : trim(it->second);
    return name.empty() ? "Магазин" : name;
}

std::string reportRequestBody(const ReportRequestInput& input, const ControlReport& report,
                              const std::map<std::string, std::string>& settings) {
    const ReportSummary& summary = report.summary();
    const std::string shopName = reportShopName(settings);
    const ReportLetter letter = ReportLetter::build(input.label, shopName, summary);

    // Names are listed in the input's order, including sections that have no array of their own in
    // the body.
    Json sections = Json::array();
    for (const ReportSection section : input.sections) sections.push_back(ReportSectionValue::name(section));

    Json topProducts = Json::array();
    // An unchosen section still sends its member, as an empty array.
    if (chosen(input.sections, ReportSection::topProducts)) {
        for (const TopProduct& product : summary.topProducts()) {
            topProducts.push_back(Json{{"name", product.name()},
                                       {"quantity", product.quantity()},
                                       {"unit", product.unit()},
                                       {"revenue", roubles(product.revenueMoney())}});
        }
    }
    Json lowStock = Json::array();
    if (chosen(input.sections, ReportSection::lowStock)) {
        for (const Product& product : summary.lowStock()) {
            lowStock.push_back(Json{{"name", product.name()},
                                    {"stock", product.stock()},
                                    {"minStock", product.minStock()},
                                    {"unit", product.unit()}});
        }
    }

    Json body = Json::object();
    body["subject"] = letter.subject;
    body["text"] = letter.text;
    body["html"] = letter.html;
    // The file name is "otchet-", the deliveryFileDay text of the first day, "-", the text of the
    // last day, and ".pdf".
    body["pdf"] =
        Json{{"filename", "otchet-" + deliveryFileDay(input.first) + "-" + deliveryFileDay(input.last) + ".pdf"},
             {"base64", input.pdfBase64}};
    // The recipients vector becomes a JSON array of strings.
    body["recipients"] = input.recipients;
    body["shopName"] = shopName;
    body["period"] =
        Json{{"from", localDateText(input.first)}, {"to", localDateText(input.last)}, {"label", input.label}};
    // The generation time is sent as local ISO text; the period's ends go as local dates.
    body["generatedAt"] = localIsoText(input.generatedAt);
    body["sections"] = sections;
    body["summary"] =
        Json{{"revenue", roubles(summary.revenueMoney())},   {"cost", roubles(summary.costMoney())},
             {"profit", roubles(summary.profitMoney())},     {"salesCount", summary.receiptCount()},
             {"avgCheck", roubles(summary.avgCheckMoney())}, {"stockValue", roubles(summary.stockValue())},
             {"productCount", summary.productCount()}};
    body["topProducts"] = topProducts;
    body["lowStock"] = lowStock;
    // The details of the chosen sections travel in the PDF; the service still expects these.
    for (const char* empty : {"products", "documents", "employees", "cashMovements", "stockMovements"}) {
        body[empty] = Json::array();
    }
    // Compact output with no indentation. With ensure_ascii false, Cyrillic stays as raw UTF-8
    // bytes. The replace handler substitutes invalid bytes instead of throwing, so a badly encoded
    // name cannot make the dump, and with it the delivery, fail.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kavro
