/*
 * Routes documents to the host's print service and picks font files for PDFs. A job goes either
 * directly to the configured printer or through the system dialog. The printer list is filtered
 * and ordered before use, and font candidates are tried in order. Only the service reference and
 * the candidate paths are held, so every call reads settings, printers and files anew.
 */
#include "data/services/printing/printing_service.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/errors/format_exception.h"

namespace kavro {

PrintingService::FontFiles PrintingService::FontFiles::installed() {
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    // The last bold candidate is the regular DejaVu file; it is loaded with bold weight, so a
    // system with no Cyrillic bold face still prints.
    return {{liberation + "LiberationSans-Regular.ttf", dejavu + "DejaVuSans.ttf"},
            {liberation + "LiberationSans-Bold.ttf", dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSans.ttf"}};
}

PrintingService::PrintingService(PrintService& system, FontFiles fonts) : system_(system), fonts_(std::move(fonts)) {}

bool PrintingService::printDocument(const PrintPageFormat& format, const DocumentNames& names,
                                    const PrintService::LayoutFunction& layout,
                                    const std::map<std::string, std::string>& settings, bool direct,
                                    bool usePrinterSettings) {
    const auto configured = settings.find("printer_url");
    const std::string address = configured == settings.end() ? std::string() : configured->second;
    // A direct job needs both the request and a non-empty printer_url. The address must equal a
    // listed printer's url exactly.
    if (direct && !address.empty()) {
        const std::vector<PrinterRecord> printers = listPrinters();
        const auto printer =
            std::find_if(printers.begin(), printers.end(), [&](const PrinterRecord& p) { return p.url == address; });
        if (printer != printers.end()) {
            return system_.printDirect(*printer, names.job, format, layout, usePrinterSettings);
        }
    }
    // A configured printer that is gone or unavailable is no error: the dialog lets the user pick.
    return system_.printWithDialog(names, format, layout, usePrinterSettings);
}

std::vector<PrinterRecord> PrintingService::listPrinters() const {
    if (!system_.canListPrinters()) return {};
    std::vector<PrinterRecord> printers = system_.printers();
    // Default printers come first, then the rest by name in byte order; the stable sort keeps the
    // service's own order among equal entries.
    std::stable_sort(printers.begin(), printers.end(), [](const PrinterRecord& a, const PrinterRecord& b) {
        if (a.isDefault != b.isDefault) return a.isDefault;
        return a.name < b.name;
    });
    // Unavailable printers are removed from the list. As a result printDocument never finds a
    // configured printer that is offline, and it falls back to the dialog.
    std::erase_if(printers, [](const PrinterRecord& p) { return !p.isAvailable; });
    return printers;
}

PrintFont PrintingService::font(bool bold) const {
    for (const std::string& path : bold ? fonts_.bold : fonts_.regular) {
        std::error_code error;
        // A failed existence check raises rather than moving on; a file that is simply absent lets
        // the next candidate be tried.
        const bool exists = std::filesystem::exists(path, error);
        if (error) throw std::filesystem::filesystem_error("Не удалось проверить файл шрифта", path, error);
        if (!exists) continue;
        // A file that exists but is no font raises from load. A font without Cyrillic is dropped,
        // and its registration is removed when it goes out of scope.
        PrintFont font = PrintFont::load(path, bold);
        if (font.drawsCyrillic()) return font;
    }
    throw FormatException("Не найден шрифт для печати");
}

}  // namespace kavro
