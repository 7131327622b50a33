/*
 * Implements PdfProbe by writing the PDF bytes into a temporary directory and running pdfinfo,
 * pdftotext and pdftoppm on that file, parsing what they print. Pages are rendered only on
 * request, as 8-bit grey at 200 dpi, and cached per page for the probe's lifetime. `darkPixels`
 * and `codesIn` both turn a rectangle in points into a clamped pixel box through `box`. They then
 * count dark pixels there, or hand a copy of that region to the zbar QR reader and convert its
 * findings back into points.
 */
#include "pdf_probe.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <zbar.h>

#include "child_process.h"

namespace kavro::test {

namespace {

// Dots per inch of the renderings the codes are read from.
constexpr double kDpi = 200;

// Runs a tool and returns its output. A non-zero exit throws, naming the tool and carrying its
// output for the test log.
std::string checked(const std::vector<std::string>& argv) {
    const ProcessResult result = runProcess(argv);
    if (result.exitCode != 0) throw std::runtime_error(argv.front() + " failed: " + result.output);
    return result.output;
}

}  // namespace

// 72 points per inch over 25.4 mm per inch, so 25 mm is about 70.87 pt.
double mm(double millimetres) { return millimetres * 72.0 / 25.4; }

// `dir_` is declared before `file_`, so the directory exists when the path is taken. The temporary
// stream is closed at the end of the statement, so the file is complete before any tool reads it.
PdfProbe::PdfProbe(const std::string& pdf) : file_(dir_.file("document.pdf")) {
    std::ofstream(file_, std::ios::binary) << pdf;
}

std::vector<PdfProbe::PageSize> PdfProbe::pageSizes() const {
    // The page range makes pdfinfo print one size line for each page rather than for the first
    // alone.
    const std::string info = checked({"pdfinfo", "-f", "1", "-l", "100000", file_});
    std::vector<PageSize> sizes;
    const std::regex line(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), line); it != std::sregex_iterator(); ++it) {
        sizes.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return sizes;
}

std::string PdfProbe::text() const { return checked({"pdftotext", "-enc", "UTF-8", file_, "-"}); }

// Splits the text at form feeds. Text after the last feed is not kept as a page.
std::vector<std::string> PdfProbe::pageTexts() const {
    std::vector<std::string> pages;
    const std::string all = text();
    std::size_t start = 0;
    // pdftotext ends every page with a form feed.
    for (std::size_t feed = all.find('\f'); feed != std::string::npos; feed = all.find('\f', start)) {
        pages.push_back(all.substr(start, feed - start));
        start = feed + 1;
    }
    return pages;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes after each match, so "aa" occurs once in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string flat(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The no-break space is the two bytes C2 A0, so both are consumed as one blank.
        const bool noBreak = c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
        const bool blank = noBreak || c == ' ' || c == '\n' || c == '\f';
        if (noBreak) ++i;
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

const PdfProbe::Gray& PdfProbe::rendered(int page) const {
    // A cached rendering is reused, and later darkPixels and codesIn calls on the same page do not
    // run pdftoppm again.
    if (const auto it = pages_.find(page); it != pages_.end()) return it->second;
    const std::string prefix = dir_.file("page-" + std::to_string(page));
    // The single-file option makes the output exactly prefix.pgm, with no page number added to the
    // name.
    checked({"pdftoppm", "-gray", "-r", std::to_string(static_cast<int>(kDpi)), "-f", std::to_string(page), "-l",
             std::to_string(page), "-singlefile", file_, prefix});
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Gray gray;
    in >> magic >> gray.width >> gray.height >> maxValue;
    // One whitespace byte separates the PGM header from the binary pixels and must be skipped
    // before reading them.
    in.get();
    // Only binary greyscale with a 255 maximum is accepted, so each pixel is one byte.
    if (magic != "P5" || maxValue != 255) throw std::runtime_error("pdftoppm wrote no 8-bit PGM");
    gray.pixels.resize(static_cast<std::size_t>(gray.width) * static_cast<std::size_t>(gray.height));
    in.read(gray.pixels.data(), static_cast<std::streamsize>(gray.pixels.size()));
    // References into a std::map stay valid as other pages are added, so returned renderings live
    // as long as the probe.
    return pages_.emplace(page, std::move(gray)).first->second;
}

// Points become pixels at 200/72 per point, truncated: 100 pt starts at pixel 277. Clamping keeps
// the box inside the image, so a rectangle off the page yields an empty box.
PdfProbe::PixelBox PdfProbe::box(const Gray& gray, double left, double top, double width, double height) {
    const double scale = kDpi / 72.0;
    PixelBox b;
    b.x = std::clamp(static_cast<int>(left * scale), 0, gray.width);
    b.y = std::clamp(static_cast<int>(top * scale), 0, gray.height);
    b.width = std::clamp(static_cast<int>(width * scale), 0, gray.width - b.x);
    b.height = std::clamp(static_cast<int>(height * scale), 0, gray.height - b.y);
    return b;
}

int PdfProbe::darkPixels(int page, double left, double top, double width, double height) const {
    const Gray& gray = rendered(page);
    const PixelBox b = box(gray, left, top, width, height);
    int dark = 0;
    for (int y = b.y; y < b.y + b.height; ++y) {
        for (int x = b.x; x < b.x + b.width; ++x) {
            // Pixels below 128 count as dark. The cast keeps bytes above 127 from turning
            // negative.
            if (static_cast<unsigned char>(gray.pixels[static_cast<std::size_t>(y * gray.width + x)]) < 128) ++dark;
        }
    }
    return dark;
}

std::vector<PdfProbe::Code> PdfProbe::codesIn(int page, double left, double top, double width, double height,
                                              bool asPrinted) const {
    const Gray& gray = rendered(page);
    const double scale = kDpi / 72.0;
    const PixelBox b = box(gray, left, top, width, height);
    const int x0 = b.x;
    const int y0 = b.y;
    const int w = b.width;
    const int h = b.height;
    // The part alone, with a white border: zbar wants a quiet zone around a code.
    const int border = asPrinted ? 0 : 20;
    const int cw = w + 2 * border;
    const int ch = h + 2 * border;
    // 0xFF fills the canvas with white. The region's rows are then copied into it, offset by the
    // border.
    std::string part(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch), '\xff');
    for (int y = 0; y < h; ++y) {
        part.replace(static_cast<std::size_t>((y + border) * cw + border), static_cast<std::size_t>(w), gray.pixels,
                     static_cast<std::size_t>((y0 + y) * gray.width + x0), static_cast<std::size_t>(w));
    }

    // The C interface, which the header puts in a namespace for C++.
    using namespace zbar;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Disables every symbology, then enables QR alone, so no other code type is reported.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    // Y800 is the 8-bit greyscale layout the copied pixels already have.
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(cw), static_cast<unsigned>(ch));
    // No cleanup handler is given, so `part` keeps owning the buffer. It outlives the image, which
    // is destroyed before return.
    zbar_image_set_data(image, part.data(), part.size(), nullptr);
    zbar_scan_image(scanner, image);

    std::vector<Code> codes;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        // The bounding box of the symbol's location points gives its centre and size in canvas
        // pixels.
        int minX = cw, minY = ch, maxX = 0, maxY = 0;
        for (unsigned i = 0; i < zbar_symbol_get_loc_size(symbol); ++i) {
            minX = std::min(minX, zbar_symbol_get_loc_x(symbol, i));
            maxX = std::max(maxX, zbar_symbol_get_loc_x(symbol, i));
            minY = std::min(minY, zbar_symbol_get_loc_y(symbol, i));
            maxY = std::max(maxY, zbar_symbol_get_loc_y(symbol, i));
        }
        Code code;
        code.text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        // Removing the border and dividing by the scale turns canvas pixels back into page points.
        code.centerX = left + ((minX + maxX) / 2.0 - border) / scale;
        code.centerY = top + ((minY + maxY) / 2.0 - border) / scale;
        // The side is the mean of the box's width and height.
        code.side = (maxX - minX + maxY - minY) / 2.0 / scale;
        codes.push_back(std::move(code));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return codes;
}

}  // namespace kavro::test
