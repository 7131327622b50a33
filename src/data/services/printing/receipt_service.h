#pragma once

#include <string>

#include "data/services/printing/print_page_format.h"

namespace kavro {

class PrintingService;
struct SaleDetails;

// Prints the goods receipt of a sale through the printing service, straight to the configured
// printer when the settings ask for it.
class ReceiptService {
public:
    explicit ReceiptService(PrintingService& printing) : printing_(printing) {}

    // A receipt map that lacks a printed field fails before anything is shown or sent; so does a
    // job the print system refused. A cancelled dialog prints nothing and is no error.
    void printReceipt(const SaleDetails& details);
    // The receipt's PDF for the page format the print service settled on.
    std::string buildReceipt(const SaleDetails& details, const PrintPageFormat& format) const;

private:
    PrintingService& printing_;
};

}  // namespace kavro
