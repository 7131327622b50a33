/*
 * Reads one sale's row, its item rows and its settings into typed fields, refusing any missing or
 * mistyped field with std::invalid_argument. It then lays the receipt out as a PdfColumn and draws
 * that on one PDF page. Only the constructor reads the SQL rows; column and pdf work from the
 * stored fields and the copied settings. rollWidthMm and offeredFormat give the page asked of the
 * print service, and pdf adapts to the format actually settled on. A roll page is sized to the
 * content, and on a sheet the content is shrunk to fit.
 */
#include "data/services/printing/goods_receipt.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "core/sql/sql_row.h"
#include "core/text/number_text.h"
#include "core/text/trim.h"
#include "core/time/app_clock.h"
#include "data/services/printing/document_text.h"
#include "data/services/printing/pdf/pdf_canvas.h"
#include "data/services/printing/pdf/pdf_fonts.h"
#include "domain/models/sale_details.h"

namespace kavro {

namespace {

// Widths up to this count as a roll, both when clamping the setting and when pdf chooses between
// roll and sheet.
constexpr double kRollMaxMm = 120;
constexpr double kRollMarginMm = 5;
constexpr double kSheetMarginMm = 14;

// The message names the field, e.g. «sale.total_minor», so the caller can tell which value was
// wrong.
[[noreturn]] void missing(const std::string& field) {
    throw std::invalid_argument("Чек не собран: в данных продажи нет поля «" + field + "» нужного типа");
}

// name is the column looked up; field is used only in the message.
const SqlValue& cell(const SqlRow& row, const std::string& name, const std::string& field) {
    if (!row.has(name)) missing(field);
    return row[name];
}

// Kopeck columns hold whole numbers; anything else is not an amount to print.
Money minorField(const SqlRow& row, const std::string& name, const std::string& field) {
    // Both the conversion and isNumber must hold, so a value that converts but is not stored as a
    // number is refused.
    const std::optional<std::int64_t> minor = cell(row, name, field).toInt();
    if (!minor || !cell(row, name, field).isNumber()) missing(field);
    return Money::fromMinor(*minor);
}

std::string textField(const SqlRow& row, const std::string& name, const std::string& field) {
    const SqlValue& value = cell(row, name, field);
    if (!value.isText()) missing(field);
    return value.textRef();
}

std::string setting(const std::map<std::string, std::string>& settings, const std::string& key) {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

}  // namespace

GoodsReceipt::GoodsReceipt(const SaleDetails& details) : settings_(details.settings) {
    const SqlRow& sale = details.sale;
    // The id must be stored as an integer, which is stricter than the number check the amounts
    // get.
    const std::optional<std::int64_t> id = cell(sale, "id", "sale.id").toInt();
    if (!id || !sale["id"].isInteger()) missing("sale.id");
    id_ = *id;
    total_ = minorField(sale, "total_minor", "sale.total_minor");
    changeDue_ = minorField(sale, "change_due_minor", "sale.change_due_minor");
    discount_ = minorField(sale, "discount_minor", "sale.discount_minor");
    paymentMethod_ = textField(sale, "payment_method", "sale.payment_method");
    // A time that does not read prints as now, as an unstamped sale would.
    time_ = Period::parseSql(sale["created_at"]).value_or(AppClock().now());

    for (const SqlRow& item : details.items) {
        Line line;
        line.name = textField(item, "name", "items.name");
        const SqlValue& qty = cell(item, "qty", "items.qty");
        if (!qty.isNumber()) missing("items.qty");
        // Quantities may be fractional, unlike the kopeck amounts.
        line.quantity = *qty.toDouble();
        line.price = minorField(item, "price_minor", "items.price_minor");
        lines_.push_back(std::move(line));
    }
}

std::string GoodsReceipt::documentName() const {
    std::string name(jobName);
    name += " №";
    name += std::to_string(id_);
    return name;
}

// E.g. "58" gives 58, "200" is clamped to 120, and "abc" keeps the default 80.
double GoodsReceipt::rollWidthMm(const std::map<std::string, std::string>& settings) {
    double width = 80;
    const auto it = settings.find("receipt_width_mm");
    double parsed = 0;
    if (it != settings.end() && parseDouble(trim(it->second), parsed)) width = parsed;
    return std::clamp(width, 40.0, kRollMaxMm);
}

PrintPageFormat GoodsReceipt::offeredFormat(const std::map<std::string, std::string>& settings) {
    return PrintPageFormat::millimetres(rollWidthMm(settings), 220);
}

// Without a shop name a generic caption is printed. The legal name, INN and address lines appear
// only when they are set.
PdfColumn GoodsReceipt::column() const {
    using Align = PdfColumn::Align;
    PdfColumn column;
    const std::string shop = setting(settings_, "shop_name");
    column.text(shop.empty() ? "Магазин" : shop, 14, true, Align::center);
    if (const std::string legal = setting(settings_, "legal_name"); !legal.empty()) {
        column.text(legal, 8, false, Align::center);
    }
    if (const std::string inn = setting(settings_, "inn"); !inn.empty())
        column.text("ИНН " + inn, 8, false, Align::center);
    if (const std::string address = setting(settings_, "address"); !address.empty()) {
        column.text(address, 8, false, Align::center);
    }
    column.space(6);
    column.text("ТОВАРНЫЙ ЧЕК № " + std::to_string(id_), 11, true, Align::center);
    column.text("от " + localDateTimeText(time_), 8, false, Align::center);
    column.rule();

    int number = 0;
    for (const Line& line : lines_) {
        // Items are numbered from 1. The second row shows quantity × price on the left and the
        // line amount on the right.
        column.text(std::to_string(++number) + ". " + line.name, 9);
        column.row(printedQuantity(line.quantity) + " × " + printedMoney(line.price),
                   printedMoney(line.price.multiply(line.quantity)), 8.5, false, true);
        column.space(4);
    }

    column.rule();
    column.text("Всего наименований: " + std::to_string(lines_.size()), 8);
    column.space(2);
    // The lines show prices before the receipt discount; this row makes them add up to the total.
    if (discount_ != Money::zero) column.row("Скидка", printedMoney(-discount_), 8.5);
    column.row("ИТОГО", printedMoney(total_), 12, true, true);
    // Any method other than "cash" prints as card.
    column.row("Оплата", paymentMethod_ == "cash" ? "наличными" : "картой", 8.5);
    if (changeDue_ > Money::zero) column.row("Сдача", printedMoney(changeDue_), 8.5);
    column.rule();
    column.signatures("Продавец", "подпись", "расшифровка");
    column.space(8);
    column.notice("НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ");
    column.space(6);
    const auto footer = settings_.find("receipt_footer");
    // A receipt_footer set to empty prints an empty line; only a missing setting prints the
    // default thanks.
    column.text(footer == settings_.end() ? "Спасибо за покупку!" : footer->second, 8, false, Align::center);
    return column;
}

std::string GoodsReceipt::pdf(const PrintPageFormat& format, const PdfFonts& fonts) const {
    const PdfColumn content = column();
    PdfCanvas canvas("Товарный чек");
    // The small epsilon lets an exact 120 mm format count as a roll despite rounding in the
    // millimetre-to-point conversion.
    const bool roll = format.width <= kRollMaxMm * kPointsPerMm + 1e-6;
    const double margin = (roll ? kRollMarginMm : kSheetMarginMm) * kPointsPerMm;
    const double width = std::max(0.0, format.width - 2 * margin);
    const double needed = content.height(canvas.device(), fonts, width);

    double pageHeight = format.height;
    if (roll) {
        // Height estimate: 100 mm plus 15 per line, clamped to 130..520 mm. For example, 3 lines
        // give 145 mm and 40 lines give 700, clamped to 520. The result is never less than the
        // measured content plus both margins.
        const double lineHeightMm = static_cast<double>(lines_.size()) * 15 + 100;
        pageHeight = std::max(std::clamp(lineHeightMm, 130.0, 520.0) * kPointsPerMm, needed + 2 * margin);
    }
    QPainter& painter = canvas.page(format.width, pageHeight);
    const double room = pageHeight - 2 * margin;
    // On a roll the room is at least the needed height, so the scale stays 1. Only a sheet can
    // shrink, e.g. needed 900 with room 600 gives 0.667.
    const double scale = needed > room && needed > 0 ? room / needed : 1.0;
    const double unit = canvas.unit();
    painter.save();
    // Centres the shrunk column by splitting the spare width*(1-scale) between both sides.
    // Positions are in points and are multiplied by the canvas unit.
    painter.translate((margin + width * (1 - scale) / 2) * unit, margin * unit);
    painter.scale(scale, scale);
    content.draw(painter, fonts, 0, 0, width);
    painter.restore();
    return canvas.finish();
}

}  // namespace kavro
