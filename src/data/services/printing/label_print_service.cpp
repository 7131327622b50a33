/*
 * Checks a product selection against a label template, spreads the labels over sheets the
 * template's size, and draws each one as a framed QR label in a PDF. buildLabels and printLabels
 * both run check first, so labelContent can dereference the encoded QR and sheets can rely on
 * positive counts. sheets turns the start position and copies into fixed-size grids of product
 * pointers, with empty places left null, and buildLabels draws one page per grid. printLabels
 * gives buildLabels to PrintingService as a callback and ignores the format passed back.
 */
#include "data/services/printing/label_print_service.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "data/services/printing/document_text.h"
#include "data/services/printing/pdf/pdf_canvas.h"
#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/printing_service.h"
#include "domain/models/product.h"

namespace kavro {

namespace {

// Upper bound for both columns and rows, which also keeps columns × rows at most 10000.
constexpr int kMaxAcrossOrDown = 100;
// The sheets' print job, and the file they are kept in.
constexpr const char* kJobName = "QR-этикетки товаров";
// Frame line width and inner padding, in points like the label sizes below.
constexpr double kFrame = 0.45;
constexpr double kPadding = 5;

}  // namespace

// Refuses on the first problem found, in this order: no products, a blank barcode, a barcode too
// long for a QR code, then the grid, the sizes, the gaps and the start position. Every barcode is
// checked for blankness before any is encoded, and isfinite turns NaN or infinite sizes away.
void LabelPrintService::check(const std::vector<Product>& products, const LabelTemplate& layout) {
    if (products.empty()) throw FormatException("Выберите товары для печати");
    for (const Product& product : products) {
        if (trim(product.barcode()).empty()) {
            throw FormatException("Сначала создайте код для товара «" + product.name() + "»");
        }
    }
    for (const Product& product : products) {
        if (!QrCode::encode(product.barcode())) {
            throw FormatException("Код товара «" + product.name() + "» слишком длинный для QR-кода");
        }
    }
    const auto within = [](int count) { return count >= 1 && count <= kMaxAcrossOrDown; };
    if (!within(layout.columns()) || !within(layout.rows())) {
        throw FormatException("Этикеток в ряду и рядов на листе должно быть от 1 до 100");
    }
    const auto positive = [](double mm) { return std::isfinite(mm) && mm > 0; };
    if (!positive(layout.widthMm()) || !positive(layout.heightMm())) {
        throw FormatException("Ширина и высота этикетки должны быть больше нуля");
    }
    const auto notNegative = [](double mm) { return std::isfinite(mm) && mm >= 0; };
    if (!notNegative(layout.gapXMm()) || !notNegative(layout.gapYMm()) || !notNegative(layout.marginMm())) {
        throw FormatException("Промежутки между этикетками и поле листа не могут быть отрицательными");
    }
    const int perSheet = layout.columns() * layout.rows();
    if (layout.startPosition() < 1 || layout.startPosition() > perSheet) {
        throw FormatException("Начальная позиция должна быть от 1 до " + std::to_string(perSheet));
    }
}

// E.g. 3 columns of 70 mm with a gap of 2 and a margin of 5 give 10 + 210 + 4 = 224 mm wide.
PrintPageFormat LabelPrintService::sheetFormat(const LabelTemplate& layout) {
    const double width =
        2 * layout.marginMm() + layout.columns() * layout.widthMm() + (layout.columns() - 1) * layout.gapXMm();
    const double height =
        2 * layout.marginMm() + layout.rows() * layout.heightMm() + (layout.rows() - 1) * layout.gapYMm();
    return PrintPageFormat::millimetres(width, height);
}

// Skipped start places come first as nulls, then each product repeated copies times. E.g. a 2×2
// grid, start 3 and products A and B with 2 copies give [null,null,A,A] and [B,B,null,null]. The
// pointers point into products, which must outlive the result, and empty places with start 1 give
// no sheets.
std::vector<std::vector<const Product*>> LabelPrintService::sheets(const std::vector<Product>& products,
                                                                   const LabelTemplate& layout) {
    std::vector<const Product*> places(static_cast<std::size_t>(std::max(0, layout.startPosition() - 1)), nullptr);
    for (const Product& product : products) {
        for (int copy = 0; copy < layout.copies(); ++copy) places.push_back(&product);
    }
    const auto perSheet = static_cast<std::size_t>(layout.columns() * layout.rows());
    std::vector<std::vector<const Product*>> sheets;
    for (std::size_t first = 0; first < places.size(); first += perSheet) {
        const auto last = std::min(places.size(), first + perSheet);
        std::vector<const Product*> sheet(places.begin() + static_cast<std::ptrdiff_t>(first),
                                          places.begin() + static_cast<std::ptrdiff_t>(last));
        // Pads the last sheet with nulls so every grid holds perSheet places.
        sheet.resize(perSheet, nullptr);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

PdfColumn LabelPrintService::labelContent(const Product& product, const LabelTemplate& layout) {
    using Align = PdfColumn::Align;
    PdfColumn column;
    if (layout.showName()) {
        column.text(product.name(), 8, true, Align::center, 2);
        column.space(2);
    }
    // The QR side is 55% of the label's shorter side, e.g. 40×25 mm gives 13.75 mm.
    const double side = std::min(layout.widthMm(), layout.heightMm()) * 0.55 * kPointsPerMm;
    // Relies on check having already refused any barcode that does not encode.
    column.qr(*QrCode::encode(product.barcode()), side);
    if (layout.showPrice()) column.text(printedMoney(product.priceMoney()), 10, true, Align::center);
    if (layout.showSku() && !product.sku().empty()) column.text("Арт. " + product.sku(), 6, false, Align::center);
    if (layout.showCode()) column.text(product.barcode(), 5, false, Align::center);
    return column;
}

std::string LabelPrintService::buildLabels(const std::vector<Product>& products, const LabelTemplate& layout) const {
    check(products, layout);
    const PrintFont regular = printing_.font(false);
    const PrintFont bold = printing_.font(true);
    const PdfFonts fonts{regular, bold};
    const PrintPageFormat sheet = sheetFormat(layout);
    const double width = layout.widthMm() * kPointsPerMm;
    const double height = layout.heightMm() * kPointsPerMm;
    const double margin = layout.marginMm() * kPointsPerMm;

    PdfCanvas canvas("QR-этикетки товаров");
    const double unit = canvas.unit();
    for (const std::vector<const Product*>& places : sheets(products, layout)) {
        QPainter& painter = canvas.page(sheet.width, sheet.height);
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (places[k] == nullptr) continue;
            // Places fill row by row: k = 5 on a 3-column sheet is column 2, row 1.
            const auto column = static_cast<int>(k % static_cast<std::size_t>(layout.columns()));
            const auto row = static_cast<int>(k / static_cast<std::size_t>(layout.columns()));
            const double left = margin + column * (width + layout.gapXMm() * kPointsPerMm);
            const double top = margin + row * (height + layout.gapYMm() * kPointsPerMm);

            painter.save();
            painter.setPen(QPen(Qt::black, kFrame * unit));
            painter.setBrush(Qt::NoBrush);
            // The frame is inset by half its line width so the stroke stays inside the label's
            // rectangle.
            painter.drawRect(QRectF((left + kFrame / 2) * unit, (top + kFrame / 2) * unit, (width - kFrame) * unit,
                                    (height - kFrame) * unit));
            painter.restore();

            const PdfColumn content = labelContent(*places[k], layout);
            const double inner = std::max(0.0, width - 2 * kPadding);
            const double contentHeight = content.height(canvas.device(), fonts, inner);
            // The content is centred vertically within the label, measured at the padded inner
            // width.
            content.draw(painter, fonts, left + kPadding, top + (height - contentHeight) / 2, inner);
        }
    }
    return canvas.finish();
}

void LabelPrintService::printLabels(const std::vector<Product>& products,
                                    const std::map<std::string, std::string>& settings, const LabelTemplate& layout) {
    check(products, layout);
    const auto printer = settings.find("printer_url");
    // direct is true only when the printer_url setting is present and non-empty.
    const bool direct = printer != settings.end() && !printer->second.empty();
    // The sheets always have the template's size, whatever paper the print service hands back.
    printing_.printDocument(
        sheetFormat(layout), {kJobName, kJobName},
        [this, &products, &layout](const PrintPageFormat&) { return buildLabels(products, layout); }, settings, direct,
        false);
}

}  // namespace kavro
