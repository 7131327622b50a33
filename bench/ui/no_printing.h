#pragma once

#include <string>
#include <vector>

#include "data/services/printing/print_service.h"

namespace kavro::bench {

// A print system with no printer: the screens measured only need the service to exist.
class NoPrinting : public PrintService {
public:
    bool canListPrinters() const override { return false; }
    std::vector<PrinterRecord> printers() const override { return {}; }
    bool printWithDialog(const DocumentNames&, const PrintPageFormat&, const LayoutFunction&, bool) override {
        return false;
    }
    bool printDirect(const PrinterRecord&, const std::string&, const PrintPageFormat&, const LayoutFunction&,
                     bool) override {
        return false;
    }
};

}  // namespace kavro::bench
