#pragma once

#include "ui/core/platform/print_service.h"

namespace kavro {

// The system's print service through Qt: the printers come from the system; printing itself
// arrives with the document services and reports nothing printed until then.
class QtPrintService : public PrintService {
public:
    bool canListPrinters() const override { return true; }
    std::vector<PrinterRecord> printers() const override;
    bool printWithDialog(const std::string& jobName, const PrintPageFormat& format, const LayoutFunction& layout,
                         bool usePrinterSettings) override;
    bool printDirect(const PrinterRecord& printer, const std::string& jobName, const PrintPageFormat& format,
                     const LayoutFunction& layout, bool usePrinterSettings) override;
};

}  // namespace kavro
