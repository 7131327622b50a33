#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace kavro {

class PdfCanvas;

// The body of a multi-page document as blocks of measured height, stacked down the pages. All
// pages are laid out before the first is drawn, so every running header and footer knows the
// number of pages. A table row that starts a page brings its table's header row with it.
class PageFlow {
public:
    // Draws a block with its top at `top`, in points from the page's top edge.
    using Draw = std::function<void(QPainter& painter, double top)>;
    // Draws a page's running header or footer, given the page number (from 1) and the page count.
    using PageDraw = std::function<void(QPainter& painter, int page, int pages)>;

    // Where the body goes on every page, in points.
    struct Area {
        double pageWidth = 0;
        double pageHeight = 0;
        // The body's top on the first page and on the pages after it (below the running header).
        double firstTop = 0;
        double nextTop = 0;
        // The body's lowest edge (above the footer).
        double bottom = 0;
    };

    // A block; with keepWithNext it starts a page rather than end one alone.
    void add(double height, Draw draw, bool keepWithNext = false);
    // Empty space; dropped where a page breaks.
    void space(double points);
    // The header row of a table, kept with the table's first row; returns its handle for the rows.
    std::size_t tableHeader(double height, Draw draw);
    // A table row; when it is the first block of a page, the table's header row is drawn above it.
    void tableRow(std::size_t header, double height, Draw draw);

    // Where each block goes: per page, the blocks in order with their top.
    struct Placement {
        std::size_t block = 0;
        double top = 0;
    };
    std::vector<std::vector<Placement>> paginate(const Area& area) const;
    // Paginates, then draws each page: the running header on every page but the first, the blocks
    // and the footer. Returns the number of pages.
    int render(PdfCanvas& canvas, const Area& area, const PageDraw& header, const PageDraw& footer) const;

private:
    struct Block {
        double height = 0;
        Draw draw;
        bool keepWithNext = false;
        bool space = false;
        std::optional<std::size_t> header{};
    };
    // The height of the block and of those it is kept with.
    double keptHeight(std::size_t first) const;

    std::vector<Block> blocks_;
};

}  // namespace kavro
