/*
 * Tests for PrintingService over a recording print system. They check when a job goes straight to
 * a configured printer and when the dialog opens, and what passes through to the job. They also
 * check how printers are listed and which of two printers at one address is used. Failures of the
 * system must reach the caller unchanged. They also check how print fonts are found among
 * candidate files, and what happens when a candidate is missing or is not a font.
 */
#include "data/services/printing/printing_service.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "recording_print_service.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

const PrintPageFormat kSheet = PrintPageFormat::a4();

// Fields are address, name, default flag and availability, in that order.
PrinterRecord printer(std::string url, std::string name, bool isDefault = false, bool available = true) {
    return {std::move(url), std::move(name), isDefault, available};
}

std::vector<std::string> names(const std::vector<PrinterRecord>& printers) {
    std::vector<std::string> out;
    for (const PrinterRecord& p : printers) out.push_back(p.name);
    return out;
}

class PrintingServiceTest : public ::testing::Test {
protected:
    // The document builder tags its output with the offered format's width. A job's PDF therefore
    // shows which format it was built for, or stays empty if it was never built.
    bool print(const std::map<std::string, std::string>& settings, bool direct, bool usePrinterSettings = true) {
        return service.printDocument(
            kSheet, {"Документ", "Документ №1"},
            [](const PrintPageFormat& format) { return "pdf@" + std::to_string(format.width); }, settings, direct,
            usePrinterSettings);
    }

    QtApplicationScope qt_;
    RecordingPrintService system;
    PrintingService service{system};
};

// The printer list is queried only when direct printing is asked with a non-empty address. The
// direct path also needs that exact address listed and available, and case differs in "Till".
TEST_F(PrintingServiceTest, DirectPrintingNeedsAConfiguredListedAvailablePrinterElseTheDialogIsShown) {
    system.printerList = {printer("office", "Офис"), printer("till", "Касса"),
                          printer("stopped", "Стоит", false, false)};
    struct Case {
        const char* scenario;
        std::map<std::string, std::string> settings;
        bool direct;
        std::string path;
        std::string printer;
        int printerQueries;
    };
    const std::vector<Case> cases = {
        {"no printer_url", {}, true, "dialog", "", 0},
        {"empty printer_url", {{"printer_url", ""}}, true, "dialog", "", 0},
        {"direct not asked", {{"printer_url", "till"}}, false, "dialog", "", 0},
        {"configured and available", {{"printer_url", "till"}}, true, "direct", "till", 1},
        {"configured but unavailable", {{"printer_url", "stopped"}}, true, "dialog", "", 1},
        {"configured but not listed", {{"printer_url", "gone"}}, true, "dialog", "", 1},
        {"address matched exactly", {{"printer_url", "Till"}}, true, "dialog", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The fixture is shared across cases, so jobs and query counts are reset before each one.
        system.jobs.clear();
        system.printerQueries = 0;
        EXPECT_TRUE(print(c.settings, c.direct));
        ASSERT_EQ(system.jobs.size(), 1u);
        EXPECT_EQ(system.jobs[0].path, c.path);
        EXPECT_EQ(system.jobs[0].printer, c.printer);
        EXPECT_EQ(system.printerQueries, c.printerQueries);
    }
}

TEST_F(PrintingServiceTest, TheNamesFormatAndPrinterSettingsFlagPassThroughAndTheResultComesBack) {
    system.printerList = {printer("till", "Касса")};
    // All four combinations of path and outcome run. The builder's result and the flag pass
    // through either way.
    for (const bool direct : {false, true}) {
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(std::string(direct ? "direct" : "dialog") + (printed ? ", printed" : ", cancelled"));
            system.jobs.clear();
            system.printed = printed;
            EXPECT_EQ(print({{"printer_url", "till"}}, direct, false), printed);
            ASSERT_EQ(system.jobs.size(), 1u);
            EXPECT_EQ(system.jobs[0].jobName, "Документ");
            // The file's name is only the dialog's, to keep the document under.
            EXPECT_EQ(system.jobs[0].fileName, direct ? "" : "Документ №1");
            EXPECT_EQ(system.jobs[0].offered, kSheet);
            EXPECT_FALSE(system.jobs[0].usePrinterSettings);
            // A cancelled dialog builds no document.
            EXPECT_EQ(system.jobs[0].pdf, printed || direct ? "pdf@" + std::to_string(kSheet.width) : "");
        }
    }
}

TEST_F(PrintingServiceTest, PrintersAreSortedDefaultFirstThenByCharacterCodeAndOnlyAvailableOnesKept) {
    // Default printers come first, then plain byte order, so "A" (0x41) precedes "a" (0x61). The
    // two unavailable ones are dropped.
    system.printerList = {printer("a", "a"),       printer("x", "Ж", false, false), printer("A", "A"),
                          printer("b", "b", true), printer("Z", "Z", false, false), printer("c", "c", true)};
    EXPECT_EQ(names(service.listPrinters()), (std::vector<std::string>{"b", "c", "A", "a"}));

    // When the system cannot list printers, none are queried and the list is empty. The single
    // query counted is from the first call.
    system.listable = false;
    EXPECT_TRUE(service.listPrinters().empty());
    EXPECT_EQ(system.printerQueries, 1);
}

TEST_F(PrintingServiceTest, TwoPrintersOfOneAddressPrintToTheFirstOfTheSortedList) {
    // Both share one address. The default one sorts first and receives the job.
    system.printerList = {printer("same", "Второй"), printer("same", "Первый", true)};
    print({{"printer_url", "same"}}, true);
    ASSERT_EQ(system.jobs.size(), 1u);
    EXPECT_EQ(system.jobs[0].printerName, "Первый");
}

TEST_F(PrintingServiceTest, WithoutListablePrintersDirectPrintingFallsBackToTheDialog) {
    system.listable = false;
    system.printerList = {printer("till", "Касса")};
    print({{"printer_url", "till"}}, true);
    ASSERT_EQ(system.jobs.size(), 1u);
    EXPECT_EQ(system.jobs[0].path, "dialog");
    EXPECT_EQ(system.printerQueries, 0);
}

TEST_F(PrintingServiceTest, AFailureOfThePrintSystemReachesTheCaller) {
    // Only the printer listing fails. Both listing and a direct print must then pass the
    // runtime_error on rather than fall back to the dialog.
    class Failing : public RecordingPrintService {
        std::vector<PrinterRecord> printers() const override { throw std::runtime_error("CUPS ушёл"); }
    } failing;
    PrintingService withFailing(failing);
    EXPECT_THROW(withFailing.listPrinters(), std::runtime_error);
    EXPECT_THROW(withFailing.printDocument(
                     kSheet, {"Документ", "Документ"}, [](const PrintPageFormat&) { return std::string(); },
                     {{"printer_url", "till"}}, true),
                 std::runtime_error);
}

class PrintFontTest : public ::testing::Test {
protected:
    // Builds a service from explicit regular and bold candidate lists and asks for one weight.
    static PrintFont fontFrom(std::vector<std::string> regular, std::vector<std::string> bold, bool wantBold) {
        RecordingPrintService system;
        return PrintingService(system, {std::move(regular), std::move(bold)}).font(wantBold);
    }

    QtApplicationScope qt_;
    TempDir dir_;
    // The installed candidate lists provide known-good font files for the tests.
    const PrintingService::FontFiles installed_ = PrintingService::FontFiles::installed();
};

TEST_F(PrintFontTest, InstalledFontsAreLiberationSansRegularAndBoldWithCyrillic) {
    RecordingPrintService system;
    PrintingService service(system);
    // The default candidates give a distinct regular and bold file, both able to draw Cyrillic.
    // Only the bold one reports bold at size 9.
    const PrintFont regular = service.font();
    const PrintFont bold = service.font(true);
    EXPECT_EQ(std::filesystem::path(regular.path()).filename(), "LiberationSans-Regular.ttf");
    EXPECT_EQ(std::filesystem::path(bold.path()).filename(), "LiberationSans-Bold.ttf");
    EXPECT_TRUE(regular.drawsCyrillic());
    EXPECT_TRUE(bold.drawsCyrillic());
    EXPECT_TRUE(bold.at(9).bold());
    EXPECT_FALSE(regular.at(9).bold());
}

TEST_F(PrintFontTest, AMissingCandidateGivesWayToTheNextOne) {
    const std::string missing = dir_.file("absent.ttf");
    // Asking for the regular weight skips the missing first candidate and takes the next. The bold
    // list is not consulted.
    const PrintFont font = fontFrom({missing, installed_.regular.back()}, {missing}, false);
    EXPECT_EQ(font.path(), installed_.regular.back());
    EXPECT_EQ(std::filesystem::path(font.path()).filename(), "DejaVuSans.ttf");
}

// When no candidate exists, both weights are refused with this FormatException rather than
// printing with no font.
TEST_F(PrintFontTest, WithoutAnyFontFileTheDocumentIsRefusedInsteadOfPrintedBlank) {
    const std::string missing = dir_.file("absent.ttf");
    for (const bool bold : {false, true}) {
        try {
            fontFrom({missing}, {missing}, bold);
            ADD_FAILURE() << "a font was found";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Не найден шрифт для печати");
        }
    }
}

TEST_F(PrintFontTest, AFileThatIsNoFontFailsWithoutFallingBackToTheNextCandidate) {
    const std::string broken = dir_.file("broken.ttf");
    std::ofstream(broken) << "not a font";
    try {
        fontFrom({broken, installed_.regular.front()}, {broken}, false);
        ADD_FAILURE() << "the broken file was passed over";
    } catch (const FormatException&) {
        ADD_FAILURE() << "reported as a missing font";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(broken), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kavro::test
