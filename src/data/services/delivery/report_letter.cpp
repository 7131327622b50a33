/*
 * Builds the report e-mail in two forms, plain text and HTML, from a period label, a shop name and
 * five figures of the summary. The subject is built first and reused as the first line of the text
 * and as the bold first paragraph of the HTML. One figures list feeds both the text lines and the
 * table rows, so both bodies show the figures in the same order. In the HTML, every label, name
 * and value passes through escapeHtml, and all styling is inline on each element; the plain text
 * is not escaped.
 */
#include "data/services/delivery/report_letter.h"

#include <utility>
#include <vector>

#include "domain/reports/report_summary.h"

namespace kavro {

namespace {

constexpr std::string_view kClosing = "Полный отчёт — во вложении, файл PDF.";
constexpr std::string_view kSignature =
    "Письмо отправлено программой «Kavro» автоматически, отвечать на него не нужно.";

std::string letterMoney(Money amount) { return amount.format() + " руб."; }

// The style is inserted unescaped, so callers pass only literal styles; the text is escaped.
std::string paragraph(std::string_view style, std::string_view text) {
    return "<p style=\"" + std::string(style) + "\">" + escapeHtml(text) + "</p>";
}

}  // namespace

// Works byte by byte, so multi-byte UTF-8 letters pass through unchanged: none of their bytes
// equal the four ASCII characters. Example: "A&B" becomes "A&amp;B". The reserve covers the input,
// and the string grows past it when entities are added.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

ReportLetter ReportLetter::build(const std::string& label, const std::string& shopName, const ReportSummary& summary) {
    // The order here is the order of both the text lines and the table rows; the receipt count is
    // shown as a plain integer and the other four as roubles.
    const std::vector<std::pair<std::string, std::string>> figures{
        {"Выручка", letterMoney(summary.revenueMoney())},
        {"Прибыль", letterMoney(summary.profitMoney())},
        {"Продаж", std::to_string(summary.receiptCount())},
        {"Средняя сумма продажи", letterMoney(summary.avgCheckMoney())},
        {"Стоимость остатков", letterMoney(summary.stockValue())},
    };

    ReportLetter letter;
    letter.subject = "Отчёт магазина «" + shopName + "» за " + label;

    // Layout: the subject, a "Период:" line, a blank line, then one "name: value" line per figure,
    // the closing line and the signature.
    letter.text = letter.subject + "\nПериод: " + label + "\n\n";
    for (const auto& [name, value] : figures) letter.text += name + ": " + value + "\n";
    letter.text += "\n" + std::string(kClosing) + "\n" + std::string(kSignature);

    // Both cells of a row share this style; the value cell adds right alignment and no wrapping,
    // so an amount is not broken across lines.
    constexpr std::string_view cell = "padding:6px 10px;border-bottom:1px solid #dddddd;";
    std::string& html = letter.html;
    html =
        "<html><body style=\"margin:0;padding:16px;background-color:#ffffff;\">"
        "<div style=\"font-family:Arial,Helvetica,sans-serif;font-size:14px;line-height:1.45;color:#000000;"
        "max-width:640px;\">";
    // Here the subject is escaped. A shop name containing "<" appears as "&lt;" in the HTML but
    // unchanged in the subject and the plain text.
    html += paragraph("margin:0 0 4px 0;font-weight:bold;", letter.subject);
    html += paragraph("margin:0 0 14px 0;", "Период: " + label);
    html +=
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
        "style=\"border-collapse:collapse;width:100%;font-size:14px;color:#000000;\">";
    for (const auto& [name, value] : figures) {
        html += "<tr><td style=\"" + std::string(cell) + "\">" + escapeHtml(name) + "</td><td style=\"" +
                std::string(cell) + "text-align:right;white-space:nowrap;\">" + escapeHtml(value) + "</td></tr>";
    }
    html += "</table>";
    html += paragraph("margin:14px 0 0 0;", kClosing);
    html += paragraph("margin:14px 0 0 0;font-size:12px;color:#555555;", kSignature);
    html += "</div></body></html>";
    return letter;
}

}  // namespace kavro
