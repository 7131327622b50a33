/*
 * Builds a column of items (text, space, rules, two-text rows, signature fields, boxed notices and
 * QR codes) through chained calls, then measures or draws it in one routine, walk. height() runs
 * walk with no painter and draw() with the painter at a left and top. Both take the same steps and
 * return the same total height in points. texts() gathers every item's strings in order.
 */
#include "data/services/printing/pdf/pdf_column.h"

#include <QPainter>
#include <algorithm>
#include <utility>

#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/pdf/pdf_text.h"
#include "data/services/printing/pdf/print_font.h"

namespace kavro {

namespace {

// Between the two texts of a row.
constexpr double kRowGap = 4;
// Modules of white on each side of a QR code, inside its square.
constexpr int kQuietModules = 2;

}  // namespace

PdfColumn& PdfColumn::text(std::string text, double size, bool bold, Align align, int maxLines) {
    items_.push_back({Kind::text, {std::move(text)}, size, bold, false, align, maxLines});
    return *this;
}

PdfColumn& PdfColumn::space(double points) {
    items_.push_back({Kind::space, {}, points});
    return *this;
}

PdfColumn& PdfColumn::rule() {
    items_.push_back({Kind::rule});
    return *this;
}

PdfColumn& PdfColumn::row(std::string left, std::string right, double size, bool leftBold, bool rightBold) {
    items_.push_back({Kind::row, {std::move(left), std::move(right)}, size, leftBold, rightBold});
    return *this;
}

PdfColumn& PdfColumn::signatures(std::string label, std::string firstCaption, std::string secondCaption) {
    // Three texts, the label and two captions, at a fixed size of 8 pt.
    items_.push_back({Kind::signatures, {std::move(label), std::move(firstCaption), std::move(secondCaption)}, 8});
    return *this;
}

PdfColumn& PdfColumn::notice(std::string text) {
    items_.push_back({Kind::notice, {std::move(text)}, 9, true});
    return *this;
}

// The side goes in the size field; walk reads the code only for qr items.
PdfColumn& PdfColumn::qr(QrCode code, double side) {
    Item item{Kind::qr, {}, side};
    item.code = std::move(code);
    items_.push_back(std::move(item));
    return *this;
}

std::vector<std::string> PdfColumn::texts() const {
    std::vector<std::string> all;
    for (const Item& item : items_) all.insert(all.end(), item.texts.begin(), item.texts.end());
    return all;
}

double PdfColumn::height(QPaintDevice& device, const PdfFonts& fonts, double width) const {
    // With no painter, walk only measures: bars and the notice frame are skipped, yet every step
    // adds its height.
    return walk(device, nullptr, fonts, 0, 0, width);
}

double PdfColumn::draw(QPainter& painter, const PdfFonts& fonts, double left, double top, double width) const {
    return walk(*painter.device(), &painter, fonts, left, top, width);
}

double PdfColumn::walk(QPaintDevice& device, QPainter* painter, const PdfFonts& fonts, double left, double top,
                       double width) const {
    const PdfText pdf(device);
    const auto fontOf = [&](double size, bool bold) { return (bold ? fonts.bold : fonts.regular).at(size); };
    const auto bar = [&](double x, double y, double w, double h) {
        if (painter != nullptr) pdf.bar(*painter, x, y, w, h);
    };
    const auto textAt = [&](const QFont& font, const std::string& text, double x, double y, double w,
                            Qt::Alignment align,
                            int maxLines = 0) { return pdf.paragraph(painter, font, text, x, y, w, align, maxLines); };
    const auto textHeight = [&](const QFont& font, const std::string& text, double w, Qt::Alignment align) {
        return pdf.height(font, text, w, align);
    };
    const auto widthOf = [&](const QFont& font, const std::string& text) { return pdf.advance(font, text); };
    // Converts points to device units, needed only where the painter is used directly, for the
    // notice's pen and frame.
    const double pt = pdf.unit();

    double y = top;
    for (const Item& item : items_) {
        switch (item.kind) {
            case Kind::text:
                // Each text advances y by the height the paragraph reports.
                y += textAt(fontOf(item.size, item.bold), item.texts[0], left, y, width,
                            item.align == Align::center ? Qt::AlignHCenter : Qt::AlignLeft, item.maxLines);
                break;
            case Kind::space:
                y += item.size;
                break;
            case Kind::rule:
                // 5 pt above, a 0.6 pt bar and 5 pt below: each rule takes 10.6 pt.
                bar(left, y + 5, width, 0.6);
                y += 5 + 0.6 + 5;
                break;
            case Kind::row: {
                const QFont leftFont = fontOf(item.size, item.bold);
                QFont rightFont = fontOf(item.size, item.secondBold);
                const double rightWidth = widthOf(rightFont, item.texts[1]);
                // Example: width 200, left text 120 wide and right text 50 wide. The total of 174
                // fits, so the left text wraps in 146 and the right sits flush right.
                if (widthOf(leftFont, item.texts[0]) + kRowGap + rightWidth <= width) {
                    const double leftWidth = width - rightWidth - kRowGap;
                    const double leftHeight = textAt(leftFont, item.texts[0], left, y, leftWidth, Qt::AlignLeft);
                    const double rightHeight =
                        textAt(rightFont, item.texts[1], left + width - rightWidth, y, rightWidth, Qt::AlignRight);
                    y += std::max(leftHeight, rightHeight);
                    break;
                }
                // On a narrow roll the two halves would break mid-word: the figure goes under its
                // caption, and a figure wider than the roll is set smaller rather than split.
                y += textAt(leftFont, item.texts[0], left, y, width, Qt::AlignLeft);
                // Example: a right text 250 wide on a roll 200 wide is set at 0.8 of its size.
                if (rightWidth > width && rightWidth > 0)
                    rightFont.setPointSizeF(rightFont.pointSizeF() * width / rightWidth);
                y += textAt(rightFont, item.texts[1], left, y, width, Qt::AlignRight);
                break;
            }
            case Kind::signatures: {
                const QFont labelFont = fontOf(item.size, false);
                const QFont captionFont = fontOf(6, false);
                const double labelWidth = widthOf(labelFont, item.texts[0]);
                const double captionWidth =
                    std::max(widthOf(captionFont, item.texts[1]), widthOf(captionFont, item.texts[2]));
                const double labelHeight = textHeight(labelFont, item.texts[0], labelWidth + 1, Qt::AlignLeft);
                // Label and fields on one line while the captions fit whole; otherwise the label
                // stands above the fields, and at the narrowest the fields stand one above the other.
                const bool labelBeside = labelWidth + 4 + 2 * captionWidth + 6 <= width;
                // Example: a label 40 wide and captions 60 wide on a width of 200 need 40 + 4 +
                // 120 + 6 = 170, which fits, so the label goes beside the fields.
                const double fieldsLeft = labelBeside ? left + labelWidth + 4 : left;
                const double fieldsRoom = labelBeside ? width - labelWidth - 4 : width;
                const bool fieldsBeside = 2 * captionWidth + 6 <= fieldsRoom;
                // Side by side, the two fields share the room less a 6 pt gap; stacked, each takes
                // all of it.
                const double fieldWidth = std::max(0.0, fieldsBeside ? (fieldsRoom - 6) / 2 : fieldsRoom);
                const double captionHeight = textHeight(captionFont, item.texts[1], fieldWidth, Qt::AlignHCenter);
                // 11 pt of writing space, 1 pt, then the caption. Only the first caption is
                // measured, and it sets both fields' height.
                const double fieldHeight = 11 + 1 + captionHeight;
                const double fieldsHeight = fieldsBeside ? fieldHeight : 2 * fieldHeight;
                // Beside the fields, the taller of label and fields sets the row; above them, the
                // label adds its own height.
                const double rowHeight = labelBeside ? std::max(labelHeight, fieldsHeight) : labelHeight + fieldsHeight;
                // The row sits on its bottom edge: the label lines up with the captions.
                if (painter != nullptr) {
                    textAt(labelFont, item.texts[0], left, labelBeside ? y + rowHeight - labelHeight : y,
                           labelWidth + 1, Qt::AlignLeft);
                    double x = fieldsLeft;
                    // Fields stand on the row's bottom edge; stacked ones go down by one field's
                    // height each.
                    double fieldTop = y + rowHeight - fieldsHeight;
                    for (std::size_t field = 1; field <= 2; ++field) {
                        // The line lies at the bottom of the 11 pt space, with the caption 1 pt
                        // below it.
                        bar(x, fieldTop + 11 - 0.5, fieldWidth, 0.5);
                        textAt(captionFont, item.texts[field], x, fieldTop + 12, fieldWidth, Qt::AlignHCenter);
                        if (fieldsBeside) {
                            x += fieldWidth + 6;
                        } else {
                            fieldTop += fieldHeight;
                        }
                    }
                }
                y += rowHeight;
                break;
            }
            case Kind::notice: {
                // 1 pt for the frame plus 4 pt of padding on every side of the text.
                const double inset = 1 + 4;
                const double boxHeight = textAt(fontOf(item.size, true), item.texts[0], left + inset, y + inset,
                                                std::max(0.0, width - 2 * inset), Qt::AlignHCenter) +
                                         2 * inset;
                if (painter != nullptr) {
                    painter->save();
                    painter->setPen(QPen(Qt::black, 1 * pt));
                    painter->setBrush(Qt::NoBrush);
                    // The rectangle is set half a point in, so the 1 pt pen's stroke stays within
                    // the box.
                    painter->drawRect(
                        QRectF((left + 0.5) * pt, (y + 0.5) * pt, (width - 1) * pt, (boxHeight - 1) * pt));
                    painter->restore();
                }
                y += boxHeight;
                break;
            }
            case Kind::qr: {
                const QrCode& code = *item.code;
                const double side = item.size;
                // The square keeps a white border of kQuietModules around the modules: a scanner
                // finds the code by it, and text or a frame close by must not touch the code.
                const double module = side / (code.size() + 2 * kQuietModules);
                // The square is centred across the column's width.
                const double x0 = left + (width - side) / 2 + kQuietModules * module;
                const double y0 = y + kQuietModules * module;
                // One bar per run of dark modules, so no hairlines show between neighbours.
                for (int row = 0; row < code.size(); ++row) {
                    for (int col = 0; col < code.size();) {
                        if (!code.dark(col, row)) {
                            ++col;
                            continue;
                        }
                        int end = col;
                        while (end < code.size() && code.dark(end, row)) ++end;
                        // A run of dark modules from col up to end is drawn as one bar, then the
                        // scan resumes after it.
                        bar(x0 + col * module, y0 + row * module, (end - col) * module, module);
                        col = end;
                    }
                }
                // The code takes exactly its side in height.
                y += side;
                break;
            }
        }
    }
    // The total height used, from the column's top.
    return y - top;
}

}  // namespace kavro
