#pragma once

#include <string>
#include <string_view>

#include "domain/models/report_section.h"

namespace kavro {

// The stored names of report sections and the text form of a choice of them
// (the setting report_email_sections).
class ReportSectionValue {
public:
    // All nine sections in their order.
    static const ReportSectionSet& all();
    // The stored name: "summary", "stockMovements", ...
    static std::string_view name(ReportSection section);
    // The Russian title the documents and the screens show: "Основные показатели", ...
    static std::string_view title(ReportSection section);
    // The names in the choice's order joined with ","; a section given twice is written once.
    static std::string encode(const ReportSectionSet& sections);
    // Blank text, "all" or text naming no known section is every section; otherwise the named
    // sections in the enumeration's order, unknown names ignored.
    static ReportSectionSet parse(std::string_view text);
};

}  // namespace kavro
