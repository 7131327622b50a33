#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/time/period.h"
#include "domain/models/report_section.h"

namespace kavro {

class ControlReport;

// What one request to the report service carries besides the report's own figures.
struct ReportRequestInput {
    Instant first = 0;
    Instant last = 0;
    std::string label;
    std::string pdfBase64;
    std::vector<std::string> recipients;
    ReportSectionSet sections;
    Instant generatedAt = 0;
};

// The JSON body of the request, its members in the service's fixed order, as UTF-8 text. Text
// that is not valid UTF-8 (a name typed in another encoding) is sent with U+FFFD in its place.
std::string reportRequestBody(const ReportRequestInput& input, const ControlReport& report,
                              const std::map<std::string, std::string>& settings);

// The shop name of the letter and the request: shop_name trimmed, "Магазин" when missing or blank.
std::string reportShopName(const std::map<std::string, std::string>& settings);

}  // namespace kavro
