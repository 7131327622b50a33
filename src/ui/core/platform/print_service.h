#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kavro {

// One printer as the system's print service reports it.
struct PrinterRecord {
    std::string url;
    std::string name;
    bool isDefault = false;
    bool isAvailable = true;
};

// A page size and margins in PDF points.
struct PrintPageFormat {
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
};

// The system's print service, supplied by the host; the program's printing goes through it.
class PrintService {
public:
    // Builds the complete PDF document for the page format the print service settled on.
    using LayoutFunction = std::function<std::string(const PrintPageFormat&)>;

    virtual ~PrintService() = default;
    virtual bool canListPrinters() const = 0;
    virtual std::vector<PrinterRecord> printers() const = 0;
    // Shows the system print dialog; true when the job was printed.
    virtual bool printWithDialog(const std::string& jobName, const PrintPageFormat& format,
                                 const LayoutFunction& layout, bool usePrinterSettings) = 0;
    // Prints to the printer without a dialog; true when the job was printed.
    virtual bool printDirect(const PrinterRecord& printer, const std::string& jobName,
                             const PrintPageFormat& format, const LayoutFunction& layout,
                             bool usePrinterSettings) = 0;
};

}  // namespace kavro
