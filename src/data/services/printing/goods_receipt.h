#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "data/services/printing/pdf/pdf_column.h"
#include "data/services/printing/print_page_format.h"

namespace kavro {

struct SaleDetails;

// The goods receipt of one sale, read from its receipt map and laid out as one PDF page. Every
// field it prints must be in the map: a receipt with a made-up 0 total is worse than none.
class GoodsReceipt {
public:
    struct Line {
        std::string name;
        double quantity = 0;
        Money price;
    };

    // Raises std::invalid_argument naming the first field that is missing or of the wrong type.
    explicit GoodsReceipt(const SaleDetails& details);

    // Setting receipt_width_mm as a number with a point, 80 when missing or unreadable
    // ("nan" and "inf" included), clamped to 40..120.
    static double rollWidthMm(const std::map<std::string, std::string>& settings);
    // The page offered to the print service: the roll's width, 220 mm high, no margins.
    static PrintPageFormat offeredFormat(const std::map<std::string, std::string>& settings);

    // The print job of every receipt.
    static constexpr const char* jobName = "Товарный чек";
    // "Товарный чек №42": the file a kept receipt is offered as.
    std::string documentName() const;
    const std::vector<Line>& lines() const { return lines_; }
    // Every element of the receipt top to bottom.
    PdfColumn column() const;
    // The PDF for the format the print service settled on: a roll (up to 120 mm wide) gets a page
    // of its width and a height for the number of lines, grown when long names need more; a sheet
    // keeps its size and the receipt is shrunk onto it when it would not fit.
    std::string pdf(const PrintPageFormat& format, const PdfFonts& fonts) const;

private:
    std::int64_t id_ = 0;
    Instant time_ = 0;
    Money total_;
    Money changeDue_;
    Money discount_;
    std::string paymentMethod_;
    std::vector<Line> lines_;
    std::map<std::string, std::string> settings_;
};

}  // namespace kavro
