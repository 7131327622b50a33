/*
 * Lists the system's printers through the toolkit, each as a record keyed by its system name. Both
 * printing calls print nothing and return false.
 */
#include "qt_print_service.h"

#include <QPrinterInfo>

namespace kavro {

std::vector<PrinterRecord> QtPrintService::printers() const {
    std::vector<PrinterRecord> records;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrinterRecord record;
        record.url = info.printerName().toStdString();
        // Without a description, the system name also serves as the shown name.
        record.name = info.description().isEmpty() ? record.url : info.description().toStdString();
        record.isDefault = info.isDefault();
        // Idle, active and aborted printers all count as available; only the error state does not.
        record.isAvailable = info.state() != QPrinter::Error;
        records.push_back(std::move(record));
    }
    return records;
}

bool QtPrintService::printWithDialog(const std::string&, const PrintPageFormat&, const LayoutFunction&, bool) {
    return false;
}

bool QtPrintService::printDirect(const PrinterRecord&, const std::string&, const PrintPageFormat&,
                                 const LayoutFunction&, bool) {
    return false;
}

}  // namespace kavro
