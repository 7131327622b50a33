/*
 * Collects blocks in order and lays them out only when asked. paginate stacks them down from the
 * area's top, starting a new page when the next block, or the group it is kept with, would pass
 * the bottom. render then opens one canvas page per laid-out page and calls each block's draw at
 * its top. Table rows keep their header block's index, which paginate places again above a row
 * that opens a page.
 */
#include "data/services/printing/pdf/page_flow.h"

#include <QPainter>

#include "data/services/printing/pdf/pdf_canvas.h"

namespace kavro {

void PageFlow::add(double height, Draw draw, bool keepWithNext) {
    blocks_.push_back({height, std::move(draw), keepWithNext});
}

void PageFlow::space(double points) { blocks_.push_back({points, {}, false, true}); }

std::size_t PageFlow::tableHeader(double height, Draw draw) {
    add(height, std::move(draw), true);
    // The header's index in blocks_ is its handle; blocks are only appended, so it stays valid.
    return blocks_.size() - 1;
}

void PageFlow::tableRow(std::size_t header, double height, Draw draw) {
    blocks_.push_back({height, std::move(draw), false, false, header});
}

double PageFlow::keptHeight(std::size_t first) const {
    double height = 0;
    for (std::size_t i = first; i < blocks_.size(); ++i) {
        height += blocks_[i].height;
        // The sum runs through kept blocks and spaces and stops after the first block that is
        // neither: a kept 20 pt header and a 15 pt row give 35.
        if (!blocks_[i].keepWithNext && !blocks_[i].space) break;
    }
    return height;
}

std::vector<std::vector<PageFlow::Placement>> PageFlow::paginate(const Area& area) const {
    std::vector<std::vector<Placement>> pages(1);
    double top = area.firstTop;
    double y = top;
    const auto newPage = [&] {
        pages.emplace_back();
        top = area.nextTop;
        y = top;
    };
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const Block& block = blocks_[i];
        if (block.space) {
            // Space never carries over a break: the next page starts with content.
            if (y > top && y + block.height <= area.bottom) y += block.height;
            continue;
        }
        // A block kept with the next ones moves on with them, unless together they would not fit
        // any page; a block taller than a whole page goes alone on a page and runs past its end.
        const double kept = block.keepWithNext ? keptHeight(i) : block.height;
        // For a group taller than a whole page, only the block itself counts, so the block breaks
        // from its group.
        const double wanted = kept <= area.bottom - area.nextTop ? kept : block.height;
        // y > top leaves a block that opens a page where it is, even when it runs past the bottom.
        if (y > top && y + wanted > area.bottom) newPage();
        if (block.header && pages.back().empty()) {
            pages.back().push_back({*block.header, y});
            y += blocks_[*block.header].height;
        }
        pages.back().push_back({i, y});
        y += block.height;
    }
    return pages;
}

int PageFlow::render(PdfCanvas& canvas, const Area& area, const PageDraw& header, const PageDraw& footer) const {
    const std::vector<std::vector<Placement>> pages = paginate(area);
    const int count = static_cast<int>(pages.size());
    for (int page = 1; page <= count; ++page) {
        QPainter& painter = canvas.page(area.pageWidth, area.pageHeight);
        if (page > 1 && header) header(painter, page, count);
        for (const Placement& placed : pages[static_cast<std::size_t>(page - 1)]) {
            blocks_[placed.block].draw(painter, placed.top);
        }
        if (footer) footer(painter, page, count);
    }
    return count;
}

}  // namespace kavro
