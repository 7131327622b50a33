#pragma once

#include <string>
#include <string_view>

namespace kavro {

class ReportSummary;

// The e-mail that carries the control report: subject, plain text and HTML.
struct ReportLetter {
    std::string subject;
    std::string text;
    std::string html;

    // The letter for a period label, a shop name and the period's figures; the PDF is always attached.
    static ReportLetter build(const std::string& label, const std::string& shopName, const ReportSummary& summary);
};

// "&", "<", ">" and the double quote as HTML entities; apostrophes stay.
std::string escapeHtml(std::string_view text);

}  // namespace kavro
