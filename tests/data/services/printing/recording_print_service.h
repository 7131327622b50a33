#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "data/services/printing/print_dialog.h"
#include "data/services/printing/print_service.h"

namespace kavro::test {

// A print system that prints nothing: it records each job (building its document like the real
// one does) and reports what the test told it to.
class RecordingPrintService : public PrintService {
public:
    struct Job {
        // "dialog" or "direct".
        std::string path;
        std::string printer;
        std::string printerName;
        std::string jobName;
        // What a kept file would be named; none straight to a printer.
        std::string fileName;
        PrintPageFormat offered;
        bool usePrinterSettings = true;
        std::string pdf;
    };

    bool listable = true;
    std::vector<PrinterRecord> printerList;
    // What printing reports; false is a cancelled dialog.
    bool printed = true;
    // When set, the print system refuses every job with this reason.
    std::optional<std::string> refusal;
    // The paper the "dialog" settles on; the offered one when not set.
    std::optional<PrintPageFormat> chosenFormat;
    // The PDF file the "dialog" keeps a printed document in, as with no printer: it is told, not written.
    std::optional<std::string> keptFile;

    mutable int printerQueries = 0;
    std::vector<Job> jobs;

    bool canListPrinters() const override { return listable; }
    std::vector<PrinterRecord> printers() const override {
        ++printerQueries;
        return printerList;
    }
    bool printWithDialog(const DocumentNames& names, const PrintPageFormat& format, const LayoutFunction& layout,
                         bool usePrinterSettings) override {
        if (refusal) throw FormatException(*refusal);
        jobs.push_back({"dialog", "", "", names.job, names.file, format, usePrinterSettings,
                        printed ? layout(chosenFormat.value_or(format)) : std::string()});
        if (printed && keptFile) tellKept(*keptFile);
        return printed;
    }
    bool printDirect(const PrinterRecord& printer, const std::string& jobName, const PrintPageFormat& format,
                     const LayoutFunction& layout, bool usePrinterSettings) override {
        if (refusal) throw FormatException(*refusal);
        jobs.push_back({"direct", printer.url, printer.name, jobName, "", format, usePrinterSettings, layout(format)});
        return printed;
    }
};

// The print dialog's step as a script: it records what it was offered and answers as told.
class ScriptedPrintDialog : public PrintDialog {
public:
    // Nothing means the user pressed Cancel.
    std::optional<PrintChoice> answer;
    std::vector<std::string> jobNames;
    std::vector<std::string> fileNames;
    std::vector<PrintPageFormat> offered;

    // The file chosen when there is no printer; nothing means the user kept no file.
    std::optional<std::string> pdfFile;
    // The names the kept files were offered as.
    std::vector<std::string> pdfFileNames;

    std::optional<PrintChoice> choose(const DocumentNames& names, const PrintPageFormat& format) override {
        jobNames.push_back(names.job);
        fileNames.push_back(names.file);
        offered.push_back(format);
        return answer;
    }
    std::optional<std::string> choosePdfFile(const std::string& fileName) override {
        pdfFileNames.push_back(fileName);
        return pdfFile;
    }
};

}  // namespace kavro::test
