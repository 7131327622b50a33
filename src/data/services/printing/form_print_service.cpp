/*
 * Lays out a PrintableForm as flowing content written through FlowWriter into a PageFlow. The
 * content runs in this order: a header with the organization, title and parties, the rows as a
 * table, the totals with any spelled sum, a note, and the signature rows. PageFlow::render then
 * splits the flow into pages inside an area that leaves room above for a running header and below
 * for the footnote and sheet number. printForm gives build to PrintingService as a callback, so
 * the PDF is made for whatever page format that service passes back.
 */
#include "data/services/printing/form_print_service.h"

#include "core/text/money_in_words.h"
#include "core/text/number_text.h"
#include "core/text/trim.h"
#include "data/services/printing/document_text.h"
#include "data/services/printing/pdf/flow_writer.h"
#include "data/services/printing/pdf/pdf_canvas.h"
#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/pdf/pdf_text.h"
#include "data/services/printing/printing_service.h"
#include "domain/documents/printable_form.h"

namespace kavro {

namespace {

// Page margin on every side, in the units of PrintPageFormat; the running header is also drawn at
// this offset from the top.
constexpr double kMargin = 28;
// Room kept in every footer for the widest sheet number it may show.
const std::string kWidestSheet = "лист 9999 из 9999";

// Without a number the subtitle is only "от <date>". A stock card reads its date as the moment of
// its balance, e.g. "12, по состоянию на <date>".
std::string subtitle(const PrintableForm& form) {
    const std::string date = localDateText(form.date());
    const std::string number = trim(form.number());
    if (number.empty()) return "от " + date;
    if (form.kind() == PrintableFormKind::stockCard) return number + ", по состоянию на " + date;
    return "№ " + number + " от " + date;
}

// Counts the table rows in a wording chosen by form kind. The remaining kinds also append the
// total quantity when it is above zero. An empty table gives no line.
std::string countLine(const PrintableForm& form) {
    if (form.rows().empty()) return "";
    const std::string rows = std::to_string(form.rows().size());
    switch (form.kind()) {
        case PrintableFormKind::stockCard:
            return "Всего записей: " + rows;
        case PrintableFormKind::reconciliationAct:
            return "Всего операций: " + rows;
        case PrintableFormKind::matchingStatement:
            return "Всего расхождений: " + rows;
        default:
            break;
    }
    std::string line = "Всего наименований: " + rows;
    if (const double quantity = form.totalQuantity(); quantity > 0) line += ", количество: " + quantityText(quantity);
    return line;
}

// For a reconciliation act the spelled amount is the total labelled "Сальдо на конец". It falls
// back to the last total when no label matches. Other kinds not listed spell their last total, and
// stock cards and matching statements spell nothing.
std::string spelledTotal(const PrintableForm& form) {
    if (form.rows().empty() || form.totals().empty()) return "";
    switch (form.kind()) {
        case PrintableFormKind::matchingStatement:
        case PrintableFormKind::stockCard:
            return "";
        case PrintableFormKind::reconciliationAct: {
            Money closing = form.totals().back().second;
            for (const auto& [label, amount] : form.totals()) {
                if (label == "Сальдо на конец") closing = amount;
            }
            return "Сальдо прописью: " + moneyInWords(closing);
        }
        default:
            return "Сумма прописью: " + moneyInWords(form.totals().back().second);
    }
}

// Left is also the result for any value outside the listed cases.
Qt::Alignment alignOf(FormAlign align) {
    switch (align) {
        case FormAlign::center:
            return Qt::AlignHCenter;
        case FormAlign::right:
            return Qt::AlignRight;
        case FormAlign::left:
            break;
    }
    return Qt::AlignLeft;
}

// A position reading "должность" is the caption itself: the line stays empty.
std::string position(const std::string& text) {
    std::string trimmed = trim(text);
    const QString folded = QString::fromStdString(trimmed).toLower();
    return folded == QStringLiteral("должность") ? std::string() : trimmed;
}

// Requisites, bank and basis lines are written only when non-empty, so no caption stands without a
// value.
void writeHeader(FlowWriter& w, const PrintableForm& form) {
    const FormParty& own = form.organization();
    w.text(own.displayName(), 11, true);
    if (const std::string requisites = own.requisitesLine(); !requisites.empty()) w.text(requisites, 8);
    w.space(4);
    w.rule(0.8);
    w.space(12);
    w.text(form.title(), 13, true, Qt::AlignHCenter, true);
    w.space(3);
    w.text(subtitle(form), 9, false, Qt::AlignHCenter);
    w.space(12);
    if (const auto& other = form.counterparty(); other && !other->isEmpty()) {
        w.labelled("Контрагент", other->displayName(), 80, 9);
        if (const std::string requisites = other->requisitesLine(); !requisites.empty()) {
            w.labelled("Реквизиты", requisites, 80, 9);
        }
        if (!other->bankLine().empty()) w.labelled("Банк", other->bankLine(), 80, 9);
    }
    if (!form.basis().empty()) w.labelled("Основание", form.basis(), 80, 9);
}

void writeSummary(FlowWriter& w, const PrintableForm& form) {
    for (const auto& [label, amount] : form.totals()) {
        w.rightPair(label + ": ", printedMoney(amount), 9);
        w.space(2);
    }
    if (const std::string count = countLine(form); !count.empty()) {
        w.space(4);
        w.text(count, 9);
    }
    if (const std::string spelled = spelledTotal(form); !spelled.empty()) {
        w.space(2);
        w.text(spelled, 9);
    }
}

}  // namespace

// The callback captures form by reference, so it must not be kept past this call.
void FormPrintService::printForm(const PrintableForm& form, const std::map<std::string, std::string>& settings) {
    printing_.printDocument(
        PrintPageFormat::a4(), {form.jobName(), form.documentName()},
        [this, &form](const PrintPageFormat& format) { return build(form, format); }, settings, false, true);
}

std::string FormPrintService::build(const PrintableForm& form, const PrintPageFormat& format) const {
    const PrintFont regular = printing_.font(false);
    const PrintFont bold = printing_.font(true);
    const PdfFonts fonts{regular, bold};
    PdfCanvas canvas(form.title());
    const PdfText pdf(canvas.device());
    const double width = format.width - 2 * kMargin;
    PageFlow flow;
    FlowWriter w(flow, pdf, fonts, kMargin, width);

    writeHeader(w, form);
    w.space(14);
    std::vector<FlowWriter::Column> columns;
    for (const FormColumn& column : form.columns())
        columns.push_back({column.header, column.flex, alignOf(column.align)});
    std::vector<std::vector<std::string>> cells;
    for (const FormRow& row : form.rows()) cells.push_back(row.cells);
    w.table(columns, cells, {8.5, 8.5, 3, 5, 4});
    w.space(8);
    writeSummary(w, form);
    if (!form.note().empty()) {
        w.space(10);
        w.text(form.note(), 9);
    }
    w.space(26);
    // Each signature gets three captioned blanks: position, signature and full name. position()
    // leaves the first blank empty when the stored position only repeats its caption.
    for (const FormSignature& signature : form.signatures()) {
        w.signatureRow(signature.role, 110,
                       {{10, 100, "должность", position(signature.position)},
                        {10, 95, "подпись"},
                        {10, 140, "расшифровка подписи", signature.name}},
                       9);
    }

    // Later pages repeat the title and subtitle in this running header.
    const std::string continued = form.title() + " " + subtitle(form) + " — продолжение";
    // The footer's room is measured with kWidestSheet, because the real "лист N из M" is only
    // known while rendering. The text drawn there therefore fits.
    const double footerHeight = 6 + w.sidesHeight(form.footnote(), kWidestSheet, 7, 12);
    // The content starts below the top margin, the running header and 8 more, and ends above the
    // footer. drawSides then draws at area.bottom + 6, the same 6 added to footerHeight.
    const PageFlow::Area area{format.width, format.height, kMargin, kMargin + w.runningHeaderHeight(continued, 8) + 8,
                              format.height - kMargin - footerHeight};
    // render calls the first callback for the running header and the second for each page's
    // footer, passing that page's number and the page count.
    flow.render(
        canvas, area, [&](QPainter& painter, int, int) { w.drawRunningHeader(painter, kMargin, continued, 8); },
        [&](QPainter& painter, int page, int pages) {
            w.drawSides(painter, area.bottom + 6, form.footnote(),
                        "лист " + std::to_string(page) + " из " + std::to_string(pages), 7, 12);
        });
    return canvas.finish();
}

std::string FormPrintService::moneyInWords(Money amount) { return kavro::moneyInWords(amount); }

}  // namespace kavro
