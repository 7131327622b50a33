#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/services/printing/pdf/qr_code.h"

class QPainter;
class QPaintDevice;

namespace kavro {

struct PdfFonts;

// One column of a printed document, laid out top to bottom across its full width, with the
// elements the receipt and the labels are made of. Sizes are in PDF points.
class PdfColumn {
public:
    enum class Align { left, center };

    // Wrapped at word boundaries; with maxLines only that many lines are drawn.
    PdfColumn& text(std::string text, double size, bool bold = false, Align align = Align::left, int maxLines = 0);
    PdfColumn& space(double points);
    // A black bar 0.6 pt high with 5 pt above and below.
    PdfColumn& rule();
    // Text at the left, text at the right, both in one size.
    PdfColumn& row(std::string left, std::string right, double size, bool leftBold = false, bool rightBold = false);
    // A label (8 pt) and two captioned signature fields sharing the rest of the width.
    PdfColumn& signatures(std::string label, std::string firstCaption, std::string secondCaption);
    // Centred bold 9 pt text in a 1 pt frame with 4 pt inside it.
    PdfColumn& notice(std::string text);
    // A black QR code with a white border of two modules, a square of the side, centred across.
    PdfColumn& qr(QrCode code, double side);

    // Every text of the column in drawing order, as it is handed to the layout.
    std::vector<std::string> texts() const;
    // The column's height at the width.
    double height(QPaintDevice& device, const PdfFonts& fonts, double width) const;
    // Draws the column with its top left corner at the point; returns its height.
    double draw(QPainter& painter, const PdfFonts& fonts, double left, double top, double width) const;

private:
    enum class Kind { text, space, rule, row, signatures, notice, qr };
    struct Item {
        Kind kind;
        std::vector<std::string> texts{};
        double size = 0;
        bool bold = false;
        bool secondBold = false;
        Align align = Align::left;
        int maxLines = 0;
        std::optional<QrCode> code{};
    };

    double walk(QPaintDevice& device, QPainter* painter, const PdfFonts& fonts, double left, double top,
                double width) const;

    std::vector<Item> items_;
};

}  // namespace kavro
