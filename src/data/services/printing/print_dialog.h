#pragma once

#include <optional>
#include <string>

#include "data/services/printing/document_names.h"
#include "data/services/printing/print_choice.h"

namespace kavro {

// The system print dialog as a step of its own, so that the print path behind it can run where
// no window can be shown.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Offers the format; nothing when the user cancelled. A file chosen there is offered under the
    // document's file name.
    virtual std::optional<PrintChoice> choose(const DocumentNames& names, const PrintPageFormat& offered) = 0;
    // With no printer to print on: asks where to keep the document as a PDF file instead, offering
    // the file's name; nothing when the user chose not to keep it.
    virtual std::optional<std::string> choosePdfFile(const std::string& fileName) = 0;
};

}  // namespace kavro
