#pragma once

#include "data/services/printing/print_service.h"

namespace kavro {

class PrintDialog;

// The system's print service on CUPS: printers as the toolkit lists them, the dialog step for
// the user's choice, and every document handed to CUPS as the very PDF bytes that were drawn.
class CupsPrintService : public PrintService {
public:
    explicit CupsPrintService(PrintDialog& dialog) : dialog_(dialog) {}

    bool canListPrinters() const override { return true; }
    std::vector<PrinterRecord> printers() const override;
    bool printWithDialog(const DocumentNames& names, const PrintPageFormat& format, const LayoutFunction& layout,
                         bool usePrinterSettings) override;
    bool printDirect(const PrinterRecord& printer, const std::string& jobName, const PrintPageFormat& format,
                     const LayoutFunction& layout, bool usePrinterSettings) override;

private:
    PrintDialog& dialog_;
};

}  // namespace kavro
