#include "host/platform/cups_print_service.h"

#include <QPrinterInfo>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <cups/cups.h>

#include "core/errors/format_exception.h"
#include "data/services/printing/print_dialog.h"

namespace kavro {

namespace {

[[noreturn]] void failToPrint(const std::string& reason) {
    throw FormatException("Не удалось отправить документ на печать: " + reason);
}

std::string pointsText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << value;
    return out.str();
}

// One PDF job on the queue. Without the printer's own settings the page is asked for at the
// document's size and printed unscaled (labels must land on their labels).
void submitPdf(const std::string& queue, const std::string& jobName, const std::string& pdf,
               const PrintPageFormat& format, bool usePrinterSettings) {
    if (queue.empty()) failToPrint("принтер не выбран");
    cups_option_t* options = nullptr;
    int optionCount = 0;
    if (!usePrinterSettings) {
        const std::string media = "Custom." + pointsText(format.width) + "x" + pointsText(format.height);
        optionCount = cupsAddOption("media", media.c_str(), optionCount, &options);
        optionCount = cupsAddOption("print-scaling", "none", optionCount, &options);
    }
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), jobName.c_str(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job == 0) failToPrint(cupsLastErrorString());

    const bool started = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, jobName.c_str(), CUPS_FORMAT_PDF,
                                           1) == HTTP_STATUS_CONTINUE;
    bool sent = started && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
    // A started document is finished even after a failed write, so the connection reads its answer.
    if (started) sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) == IPP_STATUS_OK && sent;
    if (!sent) {
        const std::string reason = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        failToPrint(reason);
    }
    // A stopped queue takes the job and holds it: nothing comes out until someone starts the
    // queue again, so that is no success to report in silence.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (dest == nullptr) return;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* info = cupsGetOption("printer-info", dest->num_options, dest->options);
    const std::string name = info != nullptr && *info != '\0' ? info : queue;
    const bool stopped = state != nullptr && std::string(state) == std::to_string(IPP_PSTATE_STOPPED);
    cupsFreeDests(1, dest);
    if (stopped) throw FormatException("Принтер «" + name + "» остановлен: документ напечатается, когда его включат");
}

void writeFile(const std::string& path, const std::string& pdf) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (out) out.close();
    if (!out) failToPrint(path + ": " + std::strerror(errno));
}

}  // namespace

std::vector<PrinterRecord> CupsPrintService::printers() const {
    std::vector<PrinterRecord> records;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrinterRecord record;
        record.url = info.printerName().toStdString();
        record.name = info.description().isEmpty() ? record.url : info.description().toStdString();
        record.isDefault = info.isDefault();
        // A stopped queue reports an error state; one that merely refuses jobs still looks idle.
        record.isAvailable = info.state() != QPrinter::Error;
        records.push_back(std::move(record));
    }
    return records;
}

bool CupsPrintService::printWithDialog(const DocumentNames& names, const PrintPageFormat& format,
                                       const LayoutFunction& layout, bool usePrinterSettings) {
    // Without a single queue the print dialog has nothing to print on: the user is told so and
    // may keep the document as a PDF file, in the paper it was drawn for.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const std::optional<std::string> file = dialog_.choosePdfFile(names.file);
        if (!file) return false;
        writeFile(*file, layout(format));
        tellKept(*file);
        return true;
    }
    const std::optional<PrintChoice> choice = dialog_.choose(names, format);
    if (!choice) return false;
    const std::string pdf = layout(choice->format);
    if (!choice->outputFile.empty()) {
        writeFile(choice->outputFile, pdf);
        tellKept(choice->outputFile);
    } else {
        // Without the printer's settings the document keeps its own size, whatever paper was picked.
        submitPdf(choice->printer, names.job, pdf, format, usePrinterSettings);
    }
    return true;
}

bool CupsPrintService::printDirect(const PrinterRecord& printer, const std::string& jobName,
                                   const PrintPageFormat& format, const LayoutFunction& layout,
                                   bool usePrinterSettings) {
    submitPdf(printer.url, jobName, layout(format), format, usePrinterSettings);
    return true;
}

}  // namespace kavro
