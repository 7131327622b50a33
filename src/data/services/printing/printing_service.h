#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/services/printing/pdf/print_font.h"
#include "data/services/printing/print_service.h"

namespace kavro {

// The program's one gateway to the system's print service and the one source of fonts for the
// documents it draws. It keeps nothing between calls: settings, printers and font files are read
// afresh every time.
class PrintingService {
public:
    // Candidate font files, tried in order; the first one that exists is used.
    struct FontFiles {
        std::vector<std::string> regular;
        std::vector<std::string> bold;
        // Liberation Sans, then DejaVu Sans, as the setup script installs them.
        static FontFiles installed();
    };

    explicit PrintingService(PrintService& system, FontFiles fonts = FontFiles::installed());

    // Straight to the configured printer (setting printer_url) when `direct` is asked and that
    // printer is listed and available; otherwise through the print dialog. The job goes under the
    // job's name, a document kept as a PDF file is offered under the file's. False when nothing
    // was printed because the user cancelled; a job that failed raises.
    bool printDocument(const PrintPageFormat& format, const DocumentNames& names,
                       const PrintService::LayoutFunction& layout, const std::map<std::string, std::string>& settings,
                       bool direct = false, bool usePrinterSettings = true);
    // The available printers, the default ones first, then by name (plain byte order).
    std::vector<PrinterRecord> listPrinters() const;
    // The font for PDF text. A font without Cyrillic is no use for a Russian document: when no
    // candidate has it, "Не найден шрифт для печати" is raised instead of printing blanks.
    PrintFont font(bool bold = false) const;

private:
    PrintService& system_;
    FontFiles fonts_;
};

}  // namespace kavro
