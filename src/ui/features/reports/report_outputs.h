#pragma once

#include <map>
#include <string>

#include "core/time/period.h"
#include "domain/models/report_section.h"

namespace kavro {

class ControlReport;

// What the reports page hands the control report to: e-mail delivery and printing. Start-up
// provides one by type; without it the page's "Отправить" and "Печать" refuse.
class ReportOutputs {
public:
    virtual ~ReportOutputs() = default;
    // Sends the report of the period with the chosen sections by e-mail now.
    virtual void send(Instant start, Instant end, const ReportSectionSet& sections) = 0;
    // Prints the report with the chosen sections; the settings give the shop's details.
    virtual void print(const ControlReport& report, const ReportSectionSet& sections,
                       const std::map<std::string, std::string>& settings) = 0;
};

}  // namespace kavro
