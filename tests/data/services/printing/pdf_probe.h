#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kavro::test {

// One PDF document looked at the way a person would: its page sizes (pdfinfo), its text
// (pdftotext) and the QR codes on its rendered pages (pdftoppm, read with the zbar library).
class PdfProbe {
public:
    struct PageSize {
        double width = 0;
        double height = 0;
    };
    // A QR code found in a part of a page; positions and size in points.
    struct Code {
        std::string text;
        double centerX = 0;
        double centerY = 0;
        double side = 0;
    };

    explicit PdfProbe(const std::string& pdf);

    std::vector<PageSize> pageSizes() const;
    // The text of every page, in reading order.
    std::string text() const;
    // The text of each page, in page order.
    std::vector<std::string> pageTexts() const;
    // The QR codes inside the rectangle (points from the top left corner) of a page (from 1). The
    // part is handed to the reader with a white border of its own unless `asPrinted`: then a code
    // is read only when the page gives it its quiet zone.
    std::vector<Code> codesIn(int page, double left, double top, double width, double height,
                              bool asPrinted = false) const;
    // How many rendered pixels of the rectangle are darker than mid-grey.
    int darkPixels(int page, double left, double top, double width, double height) const;

private:
    struct Gray {
        int width = 0;
        int height = 0;
        std::string pixels;
    };
    // A rectangle in points as whole pixels of the rendering, kept within the page.
    struct PixelBox {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    const Gray& rendered(int page) const;
    static PixelBox box(const Gray& gray, double left, double top, double width, double height);

    TempDir dir_;
    std::string file_;
    mutable std::map<int, Gray> pages_;
};

// Millimetres in points.
double mm(double millimetres);

// The text with every run of blanks, no-break spaces and line breaks as one space: narrow
// columns wrap lines.
std::string flat(const std::string& text);
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// How often the part stands in the text, without overlaps.
std::size_t occurrences(const std::string& text, const std::string& part);

}  // namespace kavro::test
