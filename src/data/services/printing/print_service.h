#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/services/printing/document_names.h"
#include "data/services/printing/print_page_format.h"
#include "data/services/printing/printer_record.h"

namespace kavro {

// The system's print service, supplied by the host; the program's printing goes through it.
// A job that could not be handed over raises a FormatException with the system's reason; false
// means the user chose not to print.
class PrintService {
public:
    // Builds the complete PDF document for the page format the print service settled on.
    using LayoutFunction = std::function<std::string(const PrintPageFormat&)>;

    virtual ~PrintService() = default;
    virtual bool canListPrinters() const = 0;
    virtual std::vector<PrinterRecord> printers() const = 0;
    // Shows the system print dialog; true when the job was printed, false when cancelled. The job
    // goes under its name; a document kept as a file instead is offered under the file's name.
    // With usePrinterSettings the printer's own paper settings apply.
    virtual bool printWithDialog(const DocumentNames& names, const PrintPageFormat& format,
                                 const LayoutFunction& layout, bool usePrinterSettings) = 0;
    // Prints to the printer without a dialog; true when the job was printed.
    virtual bool printDirect(const PrinterRecord& printer, const std::string& jobName, const PrintPageFormat& format,
                             const LayoutFunction& layout, bool usePrinterSettings) = 0;

    // Told the path of every document kept as a PDF file instead of printed, once it is written,
    // so that the screens can say where it went: the callers only learn that it was "printed".
    using KeptNotice = std::function<void(const std::string& path)>;
    void setKeptNotice(KeptNotice notice) { keptNotice_ = std::move(notice); }

protected:
    void tellKept(const std::string& path) const {
        if (keptNotice_) keptNotice_(path);
    }

private:
    KeptNotice keptNotice_;
};

}  // namespace kavro
