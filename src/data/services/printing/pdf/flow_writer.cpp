/*
 * Turns document elements into measured blocks of a PageFlow. Each method measures its text now
 * through PdfText with the chosen font, adds a block of that height, and leaves a lambda that
 * draws the same text at the top the flow later gives it. The lambdas capture this, so the writer
 * must also outlive the flow's rendering. A table sizes its columns from their widest unbreakable
 * pieces, then adds a header row whose handle each body row carries. Side bands and running
 * headers stay out of the flow: their height and draw methods work on a given painter and top.
 */
#include "data/services/printing/pdf/flow_writer.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/pdf/pdf_text.h"
#include "data/services/printing/pdf/print_font.h"

namespace kavro {

namespace {

// Thickness in points of every table grid line; the right and bottom lines sit inside the table by
// this amount.
constexpr double kGridLine = 0.4;
constexpr double kSignatureBox = 13;
// What the layout's design metrics may take beyond the measured advance of a piece of text.
constexpr double kMeasureSlack = 1;

// The columns' shares of the width by their flex, except that a column narrower than it needs
// gets what it needs, taken from the others in their proportions as far as they can spare it.
// When the needs together pass the width, the plain shares stand and long text breaks anywhere.
std::vector<double> columnWidths(const std::vector<FlowWriter::Column>& columns, const std::vector<double>& needs,
                                 double width) {
    // atNeed marks columns fixed at their need; widths keeps each share from the latest pass.
    std::vector<bool> atNeed(columns.size(), false);
    std::vector<double> widths(columns.size(), 0);
    // Each pass shares what the fixed columns leave among the others by flex, until no further
    // column falls short.
    for (;;) {
        double room = width;
        double flex = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (atNeed[c])
                room -= needs[c];
            else
                flex += columns[c].flex;
        }
        // The fixed needs alone exceed the width, so the plain flex shares below are used instead.
        if (room < 0) break;
        // A column given its need never gives it back: the others' shares only shrink.
        bool grew = false;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (atNeed[c]) continue;
            // With zero flex left, each remaining column gets 0, so any of them with a need is
            // fixed at it.
            widths[c] = flex > 0 ? room * columns[c].flex / flex : 0;
            if (widths[c] < needs[c]) atNeed[c] = grew = true;
        }
        // Example: width 100, flex 1 and 1, needs 70 and 10. The first pass gives 50 and 50 and
        // fixes the first column. The second gives the other the 30 left, which covers its 10, so
        // the widths are 70 and 30.
        if (!grew) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (atNeed[c]) widths[c] = needs[c];
            }
            return widths;
        }
    }
    const double flexSum = std::accumulate(columns.begin(), columns.end(), 0.0,
                                           [](double sum, const FlowWriter::Column& c) { return sum + c.flex; });
    // Example: width 100 with flex 2 and 1 gives about 66.7 and 33.3, whatever the needs.
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = flexSum > 0 ? width * columns[c].flex / flexSum : 0;
    return widths;
}

}  // namespace

const QColor FlowWriter::kGrey(158, 158, 158);
const QColor FlowWriter::kHeaderFill(237, 237, 237);

FlowWriter::FlowWriter(PageFlow& flow, const PdfText& text, const PdfFonts& fonts, double left, double width)
    : flow_(flow), pdf_(text), fonts_(fonts), left_(left), width_(width) {}

QFont FlowWriter::font(double size, bool bold) const { return (bold ? fonts_.bold : fonts_.regular).at(size); }

void FlowWriter::text(std::string text, double size, bool bold, Qt::Alignment align, bool keepWithNext) {
    const QFont f = font(size, bold);
    // Measured with the same font, width and alignment the lambda draws with, so the block's
    // height matches what is painted.
    const double height = pdf_.height(f, text, width_, align);
    flow_.add(
        height,
        [this, f, text = std::move(text), align](QPainter& painter, double top) {
            pdf_.paragraph(&painter, f, text, left_, top, width_, align);
        },
        keepWithNext);
}

void FlowWriter::rule(double thickness, const QColor& color) {
    flow_.add(thickness, [this, thickness, color](QPainter& painter, double top) {
        pdf_.bar(painter, left_, top, width_, thickness, color);
    });
}

void FlowWriter::labelled(const std::string& label, std::string value, double labelWidth, double size) {
    const QFont regular = font(size);
    const QFont bold = font(size, true);
    const std::string caption = label + ":";
    const double valueWidth = std::max(0.0, width_ - labelWidth);
    // The taller of the caption and the value sets the row, plus 3 points of space below it.
    const double height = std::max(pdf_.height(regular, caption, labelWidth), pdf_.height(bold, value, valueWidth)) + 3;
    flow_.add(height, [=, this, value = std::move(value)](QPainter& painter, double top) {
        pdf_.paragraph(&painter, regular, caption, left_, top, labelWidth);
        pdf_.paragraph(&painter, bold, value, left_ + labelWidth, top, valueWidth);
    });
}

void FlowWriter::rightPair(std::string regular, std::string bold, double size) {
    const QFont regularFont = font(size);
    const QFont boldFont = font(size, true);
    const double height = std::max(pdf_.height(regularFont, regular, width_), pdf_.height(boldFont, bold, width_));
    flow_.add(height, [=, this, regular = std::move(regular), bold = std::move(bold)](QPainter& painter, double top) {
        // Example: with the right edge at 500, a bold part 40 wide and a regular one 60 wide, the
        // bold box runs from 459 to 500 and the regular one from 399 to 460.
        const double boldWidth = pdf_.advance(boldFont, bold);
        const double regularWidth = pdf_.advance(regularFont, regular);
        const double right = left_ + width_;
        // One point to spare, so that a text exactly as wide as measured does not wrap.
        pdf_.paragraph(&painter, boldFont, bold, right - boldWidth - 1, top, boldWidth + 1, Qt::AlignRight);
        pdf_.paragraph(&painter, regularFont, regular, right - boldWidth - regularWidth - 1, top, regularWidth + 1,
                       Qt::AlignRight);
    });
}

void FlowWriter::table(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows,
                       const TableStyle& style) {
    if (columns.empty()) return;
    const QFont headerFont = font(style.headerSize, true);
    const QFont rowFont = font(style.rowSize);
    // A cell wraps at its spaces only: a sum ("1 489 990,00 руб.", its blanks no-break ones) or a
    // date is one piece, and its column is made wide enough for its widest piece.
    std::vector<double> needs(columns.size(), 0);
    // A cell splits at spaces, newlines and tabs, and empty pieces are skipped. Each piece needs
    // its advance, both paddings and the slack: a 50 pt piece with paddingX 5 needs 61.
    const auto need = [&](std::size_t c, const QFont& f, const std::string& cell) {
        for (std::size_t from = 0; from < cell.size();) {
            // find_first_of gives npos when no separator is left, and the min turns that into the
            // cell's end.
            const std::size_t to = std::min(cell.find_first_of(" \n\t", from), cell.size());
            if (to > from) {
                needs[c] = std::max(needs[c],
                                    pdf_.advance(f, cell.substr(from, to - from)) + 2 * style.paddingX + kMeasureSlack);
            }
            from = to + 1;
        }
    };
    for (std::size_t c = 0; c < columns.size(); ++c) need(c, headerFont, columns[c].header);
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) need(c, rowFont, row[c]);
    }
    const std::vector<double> widths = columnWidths(columns, needs, width_);

    // One row of cells: measured now, drawn with the grid around every cell.
    const auto addRow = [&](std::vector<std::string> cells, const QFont& f, double paddingY, bool header,
                            std::size_t headerHandle) {
        cells.resize(columns.size());
        std::vector<double> heights;
        double tallest = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double inner = std::max(0.0, widths[c] - 2 * style.paddingX);
            heights.push_back(pdf_.height(f, cells[c], inner, columns[c].align));
            tallest = std::max(tallest, heights.back());
        }
        const double height = tallest + 2 * paddingY;
        // widths, heights and the style are copied into the lambda, since these locals are gone
        // when the flow draws.
        auto draw = [=, this, cells = std::move(cells)](QPainter& painter, double top) {
            if (header) pdf_.bar(painter, left_, top, width_, height, kHeaderFill);
            double x = left_;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const double inner = std::max(0.0, widths[c] - 2 * style.paddingX);
                // Each cell is centred in its row. With paddingY 4 and a tallest cell of 11 pt the
                // row is 19 pt, and a 7 pt cell starts 6 pt below its top.
                pdf_.paragraph(&painter, f, cells[c], x + style.paddingX, top + (height - heights[c]) / 2, inner,
                               columns[c].align);
                // A vertical line at each cell's left edge; the table's right edge gets its own
                // line after the loop.
                pdf_.bar(painter, x, top, kGridLine, height, kGrey);
                x += widths[c];
            }
            pdf_.bar(painter, left_ + width_ - kGridLine, top, kGridLine, height, kGrey);
            pdf_.bar(painter, left_, top, width_, kGridLine, kGrey);
            pdf_.bar(painter, left_, top + height - kGridLine, width_, kGridLine, kGrey);
        };
        // A header row returns its new handle from the flow and a body row the handle it was
        // given, so the lambda has one return type.
        if (header) return flow_.tableHeader(height, std::move(draw));
        flow_.tableRow(headerHandle, height, std::move(draw));
        return headerHandle;
    };

    std::vector<std::string> headers;
    for (const Column& column : columns) headers.push_back(column.header);
    const std::size_t header = addRow(std::move(headers), headerFont, style.headerPaddingY, true, 0);
    for (const std::vector<std::string>& row : rows) addRow(row, rowFont, style.rowPaddingY, false, header);
}

void FlowWriter::signatureRow(const std::string& role, double roleWidth, const std::vector<SignatureLine>& lines,
                              double roleSize) {
    const QFont roleFont = font(roleSize);
    const QFont valueFont = font(8);
    const QFont captionFont = font(7);
    const std::string label = role + ":";
    const double roleHeight = pdf_.height(roleFont, label, roleWidth);
    double linesHeight = 0;
    for (const SignatureLine& line : lines) {
        // A line needs its box, 2 pt and its wrapped caption; the tallest line sets the row.
        linesHeight = std::max(
            linesHeight, kSignatureBox + 2 + pdf_.height(captionFont, line.caption, line.width, Qt::AlignHCenter));
    }
    const double height = std::max(roleHeight, linesHeight);
    // 18 pt of space below the row are added to the block's height, with nothing drawn there.
    flow_.add(height + 18, [=, this](QPainter& painter, double top) {
        const double bottom = top + height;
        pdf_.paragraph(&painter, roleFont, label, left_, bottom - roleHeight, roleWidth);
        double x = left_ + roleWidth;
        for (const SignatureLine& line : lines) {
            x += line.gap;
            const double captionHeight = pdf_.height(captionFont, line.caption, line.width, Qt::AlignHCenter);
            // Each caption ends on the bottom edge, so a line with a shorter caption has its box
            // set lower.
            const double boxTop = bottom - captionHeight - 2 - kSignatureBox;
            // The value is drawn in the box on at most one line; an empty value draws nothing.
            if (!line.value.empty())
                pdf_.paragraph(&painter, valueFont, line.value, x, boxTop, line.width, Qt::AlignLeft, 1);
            pdf_.bar(painter, x, boxTop + kSignatureBox - 0.5, line.width, 0.5);
            pdf_.paragraph(&painter, captionFont, line.caption, x, boxTop + kSignatureBox + 2, line.width,
                           Qt::AlignHCenter);
            x += line.width;
        }
    });
}

double FlowWriter::sidesHeight(const std::string& left, const std::string& right, double size, double gap) const {
    const QFont f = font(size);
    // Must match drawSides. The right text gets its advance plus 1 pt and the left wraps in what
    // is left after the gap: width 500, gap 10 and a right text 80 wide leave the left 410.
    const double rightWidth = pdf_.advance(f, right);
    return std::max(pdf_.height(f, left, std::max(0.0, width_ - gap - rightWidth)),
                    pdf_.height(f, right, rightWidth + 1));
}

void FlowWriter::drawSides(QPainter& painter, double top, const std::string& left, const std::string& right,
                           double size, double gap) const {
    const QFont f = font(size);
    const double rightWidth = pdf_.advance(f, right);
    pdf_.paragraph(&painter, f, left, left_, top, std::max(0.0, width_ - gap - rightWidth));
    pdf_.paragraph(&painter, f, right, left_ + width_ - rightWidth - 1, top, rightWidth + 1, Qt::AlignRight);
}

double FlowWriter::runningHeaderHeight(const std::string& text, double size) const {
    return pdf_.height(font(size), text, width_) + 4 + 0.5;
}

void FlowWriter::drawRunningHeader(QPainter& painter, double top, const std::string& text, double size) const {
    // The rule is placed by the height the paragraph reports drawing, 4 pt below the text.
    const double textHeight = pdf_.paragraph(&painter, font(size), text, left_, top, width_);
    pdf_.bar(painter, left_, top + textHeight + 4, width_, 0.5, kGrey);
}

}  // namespace kavro
