#pragma once

#include <map>
#include <string>

#include "data/services/printing/print_page_format.h"
#include "domain/models/report_section.h"
#include "domain/reports/control_report.h"

namespace kavro {

class PrintingService;

// The printed control report of a period ("КОНТРОЛЬНЫЙ ОТЧЁТ"): the chosen sections in their
// fixed order on A4 pages, for printing and for the report e-mail.
class ReportDocumentService {
public:
    using Settings = std::map<std::string, std::string>;

    // The most rows a section prints; the rest are counted in a line under the table.
    static constexpr std::size_t kProductRows = ControlReport::listedProducts;
    static constexpr std::size_t kJournalRows = ControlReport::listedJournalRows;

    explicit ReportDocumentService(PrintingService& printing) : printing_(printing) {}

    // Through the print dialog, as the job "Контрольный отчёт", kept as a file named after its
    // period; false when nothing was printed.
    bool printReport(const ControlReport& report, const ReportSectionSet& sections, const Settings& settings);
    // The report's PDF; the settings give shop_name, legal_name, inn and address.
    std::string buildReport(const ControlReport& report, const ReportSectionSet& sections, const Settings& settings,
                            const PrintPageFormat& format = PrintPageFormat::a4()) const;

private:
    PrintingService& printing_;
};

}  // namespace kavro
