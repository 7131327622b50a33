#pragma once

#include <QColor>
#include <Qt>
#include <string>
#include <vector>

#include "data/services/printing/pdf/page_flow.h"

class QFont;
class QPainter;

namespace kavro {

class PdfText;
struct PdfFonts;

// Writes the elements of the program's A4 documents (text, rules, labelled lines, tables and
// signature rows) into a page flow, measuring each with its font; sizes in points. The text, the
// fonts and the flow must outlive the flow's rendering.
class FlowWriter {
public:
    struct Column {
        std::string header;
        double flex = 1;
        Qt::Alignment align = Qt::AlignLeft;
    };
    struct TableStyle {
        double headerSize = 9;
        double rowSize = 9;
        double paddingX = 5;
        double headerPaddingY = 4;
        double rowPaddingY = 4;
    };
    // One signature line of a row: the gap before it, its width, its caption and the text on it.
    struct SignatureLine {
        double gap = 0;
        double width = 0;
        std::string caption;
        std::string value{};
    };

    // Grid lines and the header rules of the running headers.
    static const QColor kGrey;
    static const QColor kHeaderFill;

    FlowWriter(PageFlow& flow, const PdfText& text, const PdfFonts& fonts, double left, double width);

    void text(std::string text, double size, bool bold = false, Qt::Alignment align = Qt::AlignLeft,
              bool keepWithNext = false);
    void space(double points) { flow_.space(points); }
    // A bar across the full width.
    void rule(double thickness, const QColor& color = Qt::black);
    // The label and ":" in a column of its own, the value in bold over the rest, 3 pt below.
    void labelled(const std::string& label, std::string value, double labelWidth, double size);
    // Lines right-aligned at the right edge: a regular part followed by a bold part.
    void rightPair(std::string regular, std::string bold, double size);
    // A grid table whose header row repeats on every page it continues to; cells vertically centred.
    void table(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows,
               const TableStyle& style);
    // The role and ":" in a column of its width, then the lines, all standing on one bottom edge.
    void signatureRow(const std::string& role, double roleWidth, const std::vector<SignatureLine>& lines,
                      double roleSize);

    // Text at the left and text at the right of one band, `gap` apart; the left one wraps.
    double sidesHeight(const std::string& left, const std::string& right, double size, double gap) const;
    void drawSides(QPainter& painter, double top, const std::string& left, const std::string& right, double size,
                   double gap) const;
    // A running header: the text, 4 pt, a grey rule of 0.5 pt.
    double runningHeaderHeight(const std::string& text, double size) const;
    void drawRunningHeader(QPainter& painter, double top, const std::string& text, double size) const;

    QFont font(double size, bool bold = false) const;

private:
    PageFlow& flow_;
    const PdfText& pdf_;
    const PdfFonts& fonts_;
    double left_;
    double width_;
};

}  // namespace kavro
