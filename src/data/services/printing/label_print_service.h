#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/services/printing/label_template.h"
#include "data/services/printing/pdf/pdf_column.h"
#include "data/services/printing/print_page_format.h"

namespace kavro {

class PrintingService;
class Product;

// Prints sheets of price labels with QR codes of the products' codes through the printing
// service, straight to the configured printer when one is set.
class LabelPrintService {
public:
    explicit LabelPrintService(PrintingService& printing) : printing_(printing) {}

    // Refuses, before anything is drawn or shown, what cannot be printed (see check).
    void printLabels(const std::vector<Product>& products, const std::map<std::string, std::string>& settings,
                     const LabelTemplate& layout);
    // Every sheet of the labels as one PDF.
    std::string buildLabels(const std::vector<Product>& products, const LabelTemplate& layout) const;

    // The refusals, in this order: no products; a product without a code; a code too long for a
    // QR code; a count of labels across or down outside 1..100; a label size that is not a
    // positive number; a gap or margin that is negative or not a number; a start position
    // outside the sheet.
    static void check(const std::vector<Product>& products, const LabelTemplate& layout);
    // The sheet's size in points, without page margins.
    static PrintPageFormat sheetFormat(const LabelTemplate& layout);
    // The places of every sheet in order: a product, or nullptr for an empty slot.
    static std::vector<std::vector<const Product*>> sheets(const std::vector<Product>& products,
                                                           const LabelTemplate& layout);
    // What one product's label shows, top to bottom.
    static PdfColumn labelContent(const Product& product, const LabelTemplate& layout);

private:
    PrintingService& printing_;
};

}  // namespace kavro
