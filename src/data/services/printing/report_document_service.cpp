/*
 * Builds the control report for a period as a PDF and hands it to the printing service.
 * buildReport writes the shop header, the title block, the chosen numbered sections and two
 * signature rows into a FlowWriter over a PageFlow. Only after that is the page area computed from
 * the measured running header and footer. PageFlow then renders the pages onto the canvas and
 * draws the header and a "sheet of sheets" footer on each. Long tables are capped at the service's
 * row limits, and a note tells how many rows were left out.
 */
#include "data/services/printing/report_document_service.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/text/number_text.h"
#include "core/text/trim.h"
#include "core/time/app_clock.h"
#include "data/services/printing/document_text.h"
#include "data/services/printing/pdf/flow_writer.h"
#include "data/services/printing/pdf/pdf_canvas.h"
#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/pdf/pdf_text.h"
#include "data/services/printing/printing_service.h"
#include "domain/documents/joined_parts.h"
#include "domain/models/movement_codes.h"
#include "domain/models/report_section_value.h"
#include "domain/reports/control_report.h"

namespace kavro {

namespace {

// The print job of every period's report, and the title of its PDF.
constexpr const char* kJobName = "Контрольный отчёт";
// Margins in points, applied here by hand: the format's own margin fields are never read.
constexpr double kLeft = 42;
constexpr double kTop = 36;
constexpr double kRight = 32;
constexpr double kBottom = 36;

using Rows = std::vector<std::vector<std::string>>;

std::string quantity(double value) { return wholeOrFixed(value, 2); }

// The printed report's operation words, for the kinds of movement it names; any other kind is
// written as stored, as the report has always printed it.
std::string printedOperation(const CashMovementReportRow& c) {
    // Only these named types print the row's operation name; any other type is printed as its raw
    // stored string.
    for (const std::string_view named : {CashMovementType::sale, CashMovementType::saleReturn,
                                         CashMovementType::collection, CashMovementType::deposit}) {
        if (c.type() == named) return c.operationName();
    }
    return c.type();
}

std::string printedOperation(const StockMovementReportRow& m) {
    for (const std::string_view named : {StockMovementType::in, StockMovementType::out, StockMovementType::adjust}) {
        if (m.type() == named) return m.operationName();
    }
    return m.type();
}

// A quantity beside a product, in that product's unit.
std::string withUnit(double value, const std::string& unit) { return quantity(value) + " " + unit; }

// What a document moved, each unit apart ("85 шт, 0.45 кг"): pieces and kilograms do not add up.
std::string quantitiesOf(const DocumentReportRow& d) {
    std::string text;
    for (const UnitQuantity& part : d.quantities()) {
        if (!text.empty()) text += ", ";
        text += withUnit(part.quantity, part.unit);
    }
    // A document with no quantities prints "0" rather than an empty cell.
    return text.empty() ? "0" : text;
}

std::string setting(const ReportDocumentService::Settings& settings, const std::string& key) {
    const auto it = settings.find(key);
    // A missing key and a value of only blanks both come out as an empty string.
    return it == settings.end() ? std::string() : trim(it->second);
}

// The sections of one report: numbered headings, tables or the line for no data.
class SectionWriter {
public:
    SectionWriter(FlowWriter& w) : w_(w) {}

    void heading(ReportSection section) {
        // The counter advances only for sections actually written, so there are no gaps: if
        // products is the only section chosen, it is numbered 1.
        w_.space(16);
        w_.text(std::to_string(++number_) + ". " + std::string(ReportSectionValue::title(section)), 11, true,
                Qt::AlignLeft, true);
        w_.space(6);
    }

    // `total` is how many rows there were before the cap; the rows left out are told.
    void table(const std::vector<std::string>& headers, const Rows& rows, const std::vector<double>& widths,
               const std::vector<std::size_t>& numeric, std::size_t total) {
        // An empty table is replaced by one 9 pt line, so a chosen section never ends up as a bare
        // heading.
        if (rows.empty()) {
            w_.text("Данных за период нет.", 9);
            w_.space(2);
            return;
        }
        std::vector<FlowWriter::Column> columns;
        for (std::size_t c = 0; c < headers.size(); ++c) {
            // Indices listed in numeric become right-aligned columns. widths is read with the
            // header's index, so it needs at least as many entries as headers.
            const bool right = std::find(numeric.begin(), numeric.end(), c) != numeric.end();
            columns.push_back({headers[c], widths[c], right ? Qt::AlignRight : Qt::AlignLeft});
        }
        w_.table(columns, rows, {9, 9, 5, 4, 4});
        // The note appears only when total exceeds the printed rows; for example, 80 rows cut to
        // 50 prints "Показаны первые 50 из 80".
        if (total > rows.size()) {
            w_.space(2);
            w_.text("Показаны первые " + std::to_string(rows.size()) + " из " + std::to_string(total), 8);
        }
    }

private:
    FlowWriter& w_;
    int number_ = 0;
};

Rows documentRows(const ControlReport& report, const std::string& type) {
    Rows rows;
    for (const DocumentReportRow& d : report.documents()) {
        if (d.type() != type) continue;
        // A cancelled document keeps its total in the list; the mark keeps it out of the reader's sum.
        std::string supplier = d.supplier();
        // The trim removes the leading blank when there is no supplier, which leaves "(отменён)"
        // on its own.
        if (d.status() == DocumentStatus::cancelled) supplier = trim(supplier + " (отменён)");
        // The cells follow documentHeaders in order: number, date, supplier, line count,
        // quantities, total.
        rows.push_back({std::to_string(d.id()), localDateText(d.createdAt()), std::move(supplier),
                        std::to_string(d.lines()), quantitiesOf(d), printedMoney(d.totalMoney())});
    }
    return rows;
}

template <typename T, typename F>
Rows firstRows(const std::vector<T>& items, std::size_t cap, F row) {
    Rows rows;
    for (std::size_t i = 0; i < items.size() && i < cap; ++i) rows.push_back(row(items[i]));
    return rows;
}

void writeSections(SectionWriter& s, const ControlReport& report, const ReportSectionSet& sections) {
    // chosen writes the heading as a side effect, so a heading appears exactly when its section
    // passes the check. Sections always print in the order below, whatever order the set lists
    // them in.
    const auto chosen = [&](ReportSection section) {
        const bool on = std::find(sections.begin(), sections.end(), section) != sections.end();
        if (on) s.heading(section);
        return on;
    };
    if (chosen(ReportSection::summary)) {
        const ReportSummary& m = report.summary();
        // The summary always has six rows and a total of 6, so it never gets a note about left-out
        // rows.
        s.table({"Показатель", "Значение"},
                {{"Выручка", printedMoney(m.revenueMoney())},
                 {"Себестоимость проданного", printedMoney(m.costMoney())},
                 {"Прибыль", printedMoney(m.profitMoney())},
                 {"Продаж за период", std::to_string(m.receiptCount())},
                 {"Средняя сумма продажи", printedMoney(m.avgCheckMoney())},
                 {"Стоимость остатков", printedMoney(m.stockValue())}},
                {3, 2}, {1}, 6);
    }
    // The total comes from productCount, so the note compares the rows shown against that count.
    if (chosen(ReportSection::products)) {
        s.table({"Товар", "Код", "Остаток", "Цена", "Закупка", "Сумма склада"},
                firstRows(report.products(), ReportDocumentService::kProductRows,
                          [](const Product& p) -> std::vector<std::string> {
                              return {p.name(),
                                      p.barcode(),
                                      withUnit(p.stock(), p.unit()),
                                      printedMoney(p.priceMoney()),
                                      printedMoney(p.costMoney()),
                                      printedMoney(p.costMoney().multiply(p.stock()))};
                          }),
                {4, 2, 1.4, 1.6, 1.6, 1.8}, {2, 3, 4, 5}, report.productCount());
    }
    const std::vector<std::string> documentHeaders{"№", "Дата", "Поставщик", "Позиций", "Количество", "Сумма"};
    const std::vector<double> documentWidths{0.8, 1.6, 4.0, 1.2, 1.4, 1.8};
    // Inventory and receipt documents share headers and widths and differ only in the type filter.
    // Their rows are not capped and the total is the row count, so they never get a note about
    // left-out rows.
    for (const auto& [section, type] :
         {std::pair{ReportSection::inventory, "inventory"}, std::pair{ReportSection::receipts, "receipt"}}) {
        if (!chosen(section)) continue;
        const Rows rows = documentRows(report, type);
        s.table(documentHeaders, rows, documentWidths, {0, 3, 4, 5}, rows.size());
    }
    if (chosen(ReportSection::employees)) {
        s.table({"Сотрудник", "Продаж", "Выручка", "Прибыль"},
                firstRows(report.employees(), report.employees().size(),
                          [](const EmployeePerformance& e) -> std::vector<std::string> {
                              return {e.name(), std::to_string(e.salesCount()), printedMoney(e.revenueMoney()),
                                      printedMoney(e.profitMoney())};
                          }),
                {4, 1.4, 2, 2}, {1, 2, 3}, report.employees().size());
    }
    if (chosen(ReportSection::cash)) {
        s.table({"Дата", "Операция", "Сумма", "Сотрудник", "Комментарий"},
                firstRows(report.cashMovements(), ReportDocumentService::kJournalRows,
                          [](const CashMovementReportRow& c) -> std::vector<std::string> {
                              return {localDateTimeText(c.createdAt()), printedOperation(c),
                                      printedMoney(c.amountMoney()), c.employee(), c.note()};
                          }),
                {2, 1.8, 1.8, 2.2, 3.2}, {2}, report.cashMovementCount());
    }
    if (chosen(ReportSection::stockMovements)) {
        s.table({"Дата", "Товар", "Операция", "Количество", "Основание"},
                firstRows(report.stockMovements(), ReportDocumentService::kJournalRows,
                          [](const StockMovementReportRow& m) -> std::vector<std::string> {
                              return {localDateTimeText(m.createdAt()), m.product(), printedOperation(m),
                                      withUnit(m.quantity(), m.unit()), m.reason()};
                          }),
                {2, 3.6, 1.6, 1.4, 2.8}, {3}, report.stockMovementCount());
    }
}

// The period's report by name, as its running header and a file it is kept in call it.
std::string reportName(const ControlReport& report) {
    // The same name heads the running header, and printDocument receives it as the document's
    // name.
    return "Контрольный отчёт за " + localDateText(report.from()) + " — " + localDateText(report.to());
}

}  // namespace

bool ReportDocumentService::printReport(const ControlReport& report, const ReportSectionSet& sections,
                                        const Settings& settings) {
    // Always goes through the dialog, since direct is false, offering A4. The layout receives
    // whatever format the service settles on. The by-reference captures hold because the call
    // returns before printReport does.
    return printing_.printDocument(
        PrintPageFormat::a4(), {kJobName, reportName(report)},
        [&](const PrintPageFormat& format) { return buildReport(report, sections, settings, format); }, settings, false,
        true);
}

std::string ReportDocumentService::buildReport(const ControlReport& report, const ReportSectionSet& sections,
                                               const Settings& settings, const PrintPageFormat& format) const {
    // Fonts load before the canvas exists, so a missing Cyrillic font raises before any page is
    // made.
    const PrintFont regular = printing_.font(false);
    const PrintFont bold = printing_.font(true);
    const PdfFonts fonts{regular, bold};
    PdfCanvas canvas(kJobName);
    const PdfText pdf(canvas.device());
    PageFlow flow;
    // The text width is the format width less 42 and 32 pt; on A4 that is about 595.3 − 74 = 521.3
    // pt.
    FlowWriter w(flow, pdf, fonts, kLeft, format.width - kLeft - kRight);

    const std::string shopSetting = setting(settings, "shop_name");
    // A blank or missing shop_name prints as "Магазин"; the same name ends the running header.
    const std::string shop = shopSetting.empty() ? std::string("Магазин") : shopSetting;
    const std::string legal = setting(settings, "legal_name");
    const std::string inn = setting(settings, "inn");
    const std::string address = setting(settings, "address");
    const std::string firstDay = localDateText(report.from());
    const std::string lastDay = localDateText(report.to());

    w.text(shop, 9, true);
    // The legal-details line is written only when joining its parts gives a non-empty result.
    if (const std::string line = joinedParts({{"", legal}, {"ИНН ", inn}, {"", address}}); !line.empty()) {
        w.text(line, 8);
    }
    w.space(4);
    w.rule(0.8);
    w.space(14);
    w.text("КОНТРОЛЬНЫЙ ОТЧЁТ", 14, true, Qt::AlignHCenter);
    w.space(4);
    w.text("за период с " + firstDay + " по " + lastDay, 9, false, Qt::AlignHCenter);
    w.space(2);
    // The compilation time comes from the clock at build time, so two builds of the same report
    // differ.
    w.text("Дата составления: " + localDateTimeText(AppClock().now()), 8, false, Qt::AlignHCenter);
    SectionWriter sectionWriter(w);
    writeSections(sectionWriter, report, sections);
    w.space(28);
    for (const char* role : {"Отчёт составил", "Руководитель"}) {
        w.signatureRow(role, 130, {{8, 120, "подпись"}, {16, 170, "расшифровка подписи"}}, 9);
    }

    const std::string running = reportName(report) + " · " + shop;
    const std::string maker = "Сформировано программой «Kavro»";
    // The footer's height plus an 8 pt gap is measured before rendering, because the area's bottom
    // decides where the pages break.
    const double footerHeight = 8 + w.sidesHeight(maker, "Лист 9999 из 9999", 8, 12);
    // The running header sits at kTop, and the body starts 10 pt below it. The body ends above the
    // footer, so on A4 its bottom is 841.9 − 36 − footerHeight.
    const PageFlow::Area area{format.width, format.height, kTop, kTop + w.runningHeaderHeight(running, 8) + 10,
                              format.height - kBottom - footerHeight};
    // Rendering waits until all content is written, because the footer needs the total page count.
    // The header ignores the page numbers; the footer draws its two texts 8 pt below the body.
    flow.render(
        canvas, area, [&](QPainter& painter, int, int) { w.drawRunningHeader(painter, kTop, running, 8); },
        [&](QPainter& painter, int page, int pages) {
            w.drawSides(painter, area.bottom + 8, maker,
                        "Лист " + std::to_string(page) + " из " + std::to_string(pages), 8, 12);
        });
    // The finished canvas yields the PDF bytes that go back to the print service as the layout's
    // result.
    return canvas.finish();
}

}  // namespace kavro
