#pragma once

#include <optional>
#include <string>

#include "data/services/printing/print_page_format.h"

namespace kavro {

// Where and on what paper the user chose to print.
struct PrintChoice {
    // The print system's queue; empty when the user chose a file instead.
    std::string printer;
    // A PDF file to write the document to instead of printing it.
    std::string outputFile;
    PrintPageFormat format;
};

// The system print dialog as a step of its own, so that the print path behind it can run where
// no window can be shown.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Offers the format; nothing when the user cancelled.
    virtual std::optional<PrintChoice> choose(const std::string& jobName, const PrintPageFormat& offered) = 0;
};

}  // namespace kavro
