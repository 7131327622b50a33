#pragma once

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

}  // namespace kavro
