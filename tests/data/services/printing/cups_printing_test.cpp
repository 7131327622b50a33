/*
 * Tests the program's printing against a private CUPS scheduler: queues are added, stopped or set
 * to refuse jobs, documents go through the receipt, label, form and report services, and the jobs,
 * their names, options and PDF contents are read back. Where a person would answer, the scripted
 * dialog of the fixture gives the choice; the Qt dialog tests instead arm polling timers before a
 * blocking call opens a modal window, and the timers press keys or buttons once it is shown. The
 * label checks map each slot of a sheet to a rectangle in points and read the codes the PDF holds
 * there.
 */
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "cups_printing_fixture.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/till_fixture.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "domain/documents/form_builder.h"
#include "domain/partners/supplier_statement.h"
#include "domain/reports/control_report.h"
#include "domain/stock/product_input.h"
#include "host/platform/cups_print_service.h"
#include "host/platform/qt_print_dialog.h"
#include "label_products.h"
#include "pdf_probe.h"
#include "receipt_map.h"
#include "recording_print_service.h"
#include "support/document_lines.h"
#include "support/qt/qt_application.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/enter_activates_button.h"

namespace kavro::test {
namespace {

TEST_F(CupsPrintingTest, QueuesAreListedByTheirDescriptionsDefaultFirstThenByNameAndStoppedOnesLeftOut) {
    const std::string b = cups->addQueue("b");
    const std::string upper = cups->addQueue("A");
    const std::string lower = cups->addQueue("a");
    const std::string stopped = cups->addQueue("Стоящий");
    const std::string refusing = cups->addQueue("Отказывающий");
    cups->makeDefault(b);
    cups->stopQueue(stopped);
    cups->refuseJobs(refusing);

    const std::vector<std::string> ours = {b, upper, lower, stopped, refusing};
    // The scheduler can hold queues other than these, so only the five added here are compared.
    const auto mine = [&](const std::vector<PrinterRecord>& all) {
        std::vector<PrinterRecord> kept;
        std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
                     [&](const PrinterRecord& p) { return std::find(ours.begin(), ours.end(), p.url) != ours.end(); });
        return kept;
    };
    const std::vector<PrinterRecord> reported = mine(system.printers());
    ASSERT_EQ(reported.size(), 5u);
    for (const PrinterRecord& p : reported) {
        SCOPED_TRACE(p.name);
        // system.printers() still reports all five, the stopped one as unavailable; only
        // printing.listPrinters() leaves it out.
        EXPECT_EQ(p.isDefault, p.url == b);
        EXPECT_EQ(p.isAvailable, p.url != stopped);
    }

    std::vector<std::string> listed;
    for (const PrinterRecord& p : mine(printing.listPrinters())) listed.push_back(p.name);
    // A queue that refuses jobs still reports itself idle: only the job will tell.
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "A", "a", "Отказывающий"}));
}

TEST_F(CupsPrintingTest, TheQueueReceivesExactlyTheBytesThatWereDrawnForTheOfferedPage) {
    const std::string till = cups->addQueue("Касса");
    // Drawn once beforehand so the job can be compared byte for byte with what the callback
    // returns.
    const std::string drawn = receipts.buildReceipt(ReceiptMap().details(), PrintPageFormat::millimetres(58, 220));
    std::vector<PrintPageFormat> asked;
    EXPECT_TRUE(printing.printDocument(
        PrintPageFormat::millimetres(58, 220), {"Товарный чек", "Товарный чек №42"},
        [&](const PrintPageFormat& format) {
            asked.push_back(format);
            return drawn;
        },
        {{"printer_url", till}}, true));
    // The callback must be asked exactly once, for the format that was offered, and not for any
    // format the queue might prefer.
    EXPECT_EQ(asked, std::vector<PrintPageFormat>{PrintPageFormat::millimetres(58, 220)});
    EXPECT_TRUE(cups->job(till, 0) == drawn);
}

TEST_F(CupsPrintingTest, AStoppedConfiguredQueueSendsTheReceiptThroughTheDialogToTheChosenOne) {
    const std::string till = cups->addQueue("Касса");
    const std::string office = cups->addQueue("Офис");
    cups->stopQueue(till);
    ReceiptMap map;
    map.settings["printer_url"] = till;
    map.settings["receipt_direct_print"] = "1";
    // The configured queue is stopped, so the receipt goes through the dialog, where A4 on another
    // queue is chosen.
    dialog.answer = PrintChoice{office, "", PrintPageFormat::a4()};

    receipts.printReceipt(map.details());

    ASSERT_EQ(dialog.offered.size(), 1u);
    EXPECT_EQ(dialog.jobNames[0], "Товарный чек");
    EXPECT_EQ(dialog.fileNames[0], "Товарный чек №42");
    EXPECT_EQ(dialog.offered[0], PrintPageFormat::millimetres(58, 220));
    const PdfProbe probe(cups->job(office, 0));
    const std::vector<PdfProbe::PageSize> pages = probe.pageSizes();
    ASSERT_EQ(pages.size(), 1u);
    // The sheet picked in the dialog keeps its size; the receipt sits inside its margins.
    EXPECT_NEAR(pages[0].width, mm(210), 0.5);
    EXPECT_NEAR(pages[0].height, mm(297), 0.5);
    EXPECT_TRUE(contains(probe.text(), "ТОВАРНЫЙ ЧЕК № 42"));
    // The stopped queue got nothing: the receipt went only to the queue chosen in the dialog.
    EXPECT_EQ(cups->jobCount(till), 0u);
}

TEST_F(CupsPrintingTest, AQueueThatRefusesJobsMakesPrintingFailWithTheSystemsReason) {
    const std::string till = cups->addQueue("Касса");
    cups->refuseJobs(till);
    ReceiptMap map;
    map.settings["printer_url"] = till;
    map.settings["receipt_direct_print"] = "1";
    try {
        receipts.printReceipt(map.details());
        ADD_FAILURE() << "reported as printed";
    } catch (const FormatException& e) {
        const std::string message = e.what();
        // rfind at position 0 checks that the message starts with the program's own words; the
        // system's reason follows them.
        EXPECT_EQ(message.rfind("Не удалось отправить документ на печать: ", 0), 0u) << message;
        EXPECT_TRUE(contains(message, "not accepting jobs")) << message;
    }
    // A refusing queue is a failure, not a reason to fall back to the dialog.
    EXPECT_TRUE(dialog.offered.empty());
    EXPECT_EQ(cups->jobCount(till), 0u);
}

TEST_F(CupsPrintingTest, ACancelledDialogPrintsNothingAndIsNoError) {
    const std::string office = cups->addQueue("Офис");
    // An empty answer stands for a cancelled dialog.
    dialog.answer.reset();
    ReceiptMap map;
    EXPECT_NO_THROW(receipts.printReceipt(map.details()));
    // The callback throws if ever called, so false here also proves that a cancelled print never
    // draws the document.
    EXPECT_FALSE(printing.printDocument(
        PrintPageFormat::a4(), {"Документ", "Документ"},
        [](const PrintPageFormat&) -> std::string { throw std::logic_error("built"); }, map.settings));
    // Both prints offered the dialog once each.
    EXPECT_EQ(dialog.offered.size(), 2u);
    EXPECT_EQ(cups->jobCount(office), 0u);
}

// A control report of March 2024 and a delivery note of one line: a document of each kind.
ControlReport marchReport() {
    ControlReport::Fields figures;
    // Both ends fall in March 2024, which the report's file name quotes as 01.03.2024 —
    // 31.03.2024.
    figures.from = localInstant(2024, 3, 1);
    figures.to = localInstant(2024, 3, 31);
    return ControlReport(figures);
}

PrintableForm deliveryNote17() {
    return FormBuilder::deliveryNote(std::nullopt, stockDocument(17, "receipt", "", localInstant(2024, 3, 5)),
                                     {documentLine("Чай", 2, 15000)}, FormParty({"Лавка", "", "", "", "", "", ""}), "");
}

// The act of reconciliation with supplier 2, of no operations, made on 10 March 2026.
PrintableForm reconciliationAct2() {
    // No operations are added, so the act covers an empty statement.
    SupplierStatement::Fields statement;
    statement.supplierId = 2;
    statement.supplierName = "Оптторг";
    return FormBuilder::reconciliationAct(FormParty({"Оптторг", "ООО «Оптторг»", "7701234567", "", "", "", ""}),
                                          FormParty({"Лавка", "", "", "", "", "", ""}), SupplierStatement(statement));
}

// The print system lists every job under the name of its kind of document: the goods receipt and
// the control report by what they are, a form by its title and number, the labels as labels. The
// name a document is kept under as a file (the receipt's number, the act's supplier and day) is
// no job's name.
TEST_F(CupsPrintingTest, EveryJobIsNamedAfterItsKindOfDocument) {
    // The clock is fixed before the act is built, since the act's file name carries the day it is
    // made.
    const AppClock::FixedNow today(localInstant(2026, 3, 10, 12, 0));
    const std::string queue = cups->addQueue("Офис");
    dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};
    // The second receipt goes straight to its queue, the first through the dialog; both end on the
    // same queue.
    ReceiptMap direct;
    direct.settings["receipt_direct_print"] = "1";
    direct.settings["printer_url"] = queue;
    const PrintableForm note = deliveryNote17();
    const PrintableForm act = reconciliationAct2();
    const ControlReport report = marchReport();
    struct Case {
        const char* document;
        std::function<void()> print;
        const char* job;
    };
    const std::vector<Case> cases = {
        {"receipt through the dialog", [&] { receipts.printReceipt(ReceiptMap().details()); }, "Товарный чек"},
        {"receipt straight to its printer", [&] { receipts.printReceipt(direct.details()); }, "Товарный чек"},
        {"labels",
         [&] {
             labels.printLabels({labelProduct("Чай", "4600000000011")}, {{"printer_url", queue}},
                                LabelTemplate(LabelTemplate::Fields{}));
         },
         "QR-этикетки товаров"},
        {"delivery note", [&] { forms.printForm(note, {}); }, "Товарная накладная №17"},
        {"act of reconciliation", [&] { forms.printForm(act, {}); }, "Акт сверки взаимных расчётов №2"},
        {"control report", [&] { EXPECT_TRUE(reports.printReport(report, {ReportSection::summary}, {})); },
         "Контрольный отчёт"},
    };
    // Every case adds one job to the same queue, so the i-th case's job is job i.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].document);
        cases[i].print();
        EXPECT_EQ(cups->jobName(queue, i), cases[i].job);
    }
}

// A stopped queue takes the job and holds it, whichever document it is: the owner hears that the
// document waits, instead of a silent success.
TEST_F(CupsPrintingTest, AJobHeldByAStoppedQueueIsReportedAsWaitingForThatPrinter) {
    const ControlReport report = marchReport();
    const PrintableForm note = deliveryNote17();
    struct Case {
        const char* document;
        std::function<void()> print;
    };
    const std::vector<Case> cases = {
        {"receipt", [&] { receipts.printReceipt(ReceiptMap().details()); }},
        {"labels",
         [&] {
             labels.printLabels({labelProduct("Чай", "4600000000011")}, {}, LabelTemplate(LabelTemplate::Fields{}));
         }},
        {"form", [&] { forms.printForm(note, {}); }},
        {"report", [&] { reports.printReport(report, {ReportSection::summary}, {}); }},
    };
    // Each case gets a fresh stopped queue, so its job count starts at zero; all bear the
    // description «Склад» that the message names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const std::string queue = cups->addQueue("Склад");
        cups->stopQueue(queue);
        dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};
        try {
            c.print();
            ADD_FAILURE() << "reported as printed";
        } catch (const FormatException& e) {
            // The whole message is fixed: the printer's description and that the document will
            // print once the printer is switched on.
            EXPECT_STREQ(e.what(), "Принтер «Склад» остановлен: документ напечатается, когда его включат");
        }
        EXPECT_EQ(cups->jobCount(queue), 0u);
    }
}

// With no printer at all nothing can be printed, but the document need not be lost: the user is
// asked for a PDF file instead of the print dialog, whichever document it is and however it was
// to be printed, and a file not asked for is never written.
TEST_F(CupsPrintingTest, WithNoPrinterTheDocumentIsKeptAsAPdfFileTheUserChose) {
    // With no queue at all, every print goes to a PDF file instead of the dialog.
    cups->removeQueues();
    TempDir dir;
    // The screens are told each file once it is written, to say where the document went.
    std::vector<std::string> kept;
    system.setKeptNotice([&kept](const std::string& path) { kept.push_back(path); });
    const ControlReport report = marchReport();
    ControlReport::Fields day;
    day.from = day.to = localInstant(2024, 3, 5);
    // A report of one day still names both ends, 05.03.2024 — 05.03.2024.
    const ControlReport dayReport(day);
    const PrintableForm note = deliveryNote17();
    const AppClock::FixedNow today(localInstant(2026, 3, 10, 12, 0));
    const PrintableForm act = reconciliationAct2();
    ReceiptMap direct;
    direct.settings["receipt_direct_print"] = "1";
    // The configured printer does not exist, so even a direct receipt ends as a file.
    direct.settings["printer_url"] = "Касса";
    struct Case {
        const char* file;
        // The name the file was offered as.
        const char* offered;
        std::function<void()> print;
        const char* text;
        double width;  // 0: the label sheet's, whatever it is
    };
    const std::vector<Case> cases = {
        {"чек.pdf", "Товарный чек №42", [&] { receipts.printReceipt(ReceiptMap().details()); }, "Кофе молотый", mm(58)},
        {"чек сразу.pdf", "Товарный чек №42", [&] { receipts.printReceipt(direct.details()); }, "Кофе молотый", mm(58)},
        {"этикетки.pdf", "QR-этикетки товаров",
         [&] {
             labels.printLabels({labelProduct("Чай", "4600000000011")}, {}, LabelTemplate(LabelTemplate::Fields{}));
         },
         "Чай", 0},
        {"накладная.pdf", "Товарная накладная №17", [&] { forms.printForm(note, {}); }, "Товарная накладная", mm(210)},
        {"акт.pdf", "Акт сверки с Оптторг от 10.03.2026", [&] { forms.printForm(act, {}); }, "Акт сверки", mm(210)},
        {"отчёт.pdf", "Контрольный отчёт за 01.03.2024 — 31.03.2024",
         [&] { EXPECT_TRUE(reports.printReport(report, {ReportSection::summary}, {})); }, "Основные показатели",
         mm(210)},
        {"отчёт за день.pdf", "Контрольный отчёт за 05.03.2024 — 05.03.2024",
         [&] { EXPECT_TRUE(reports.printReport(dayReport, {ReportSection::summary}, {})); }, "Основные показатели",
         mm(210)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The names the file dialog was offered are cleared each round, so each case must offer
        // exactly one.
        dialog.pdfFileNames.clear();
        dialog.pdfFile = dir.file(c.file);
        c.print();
        EXPECT_EQ(dialog.pdfFileNames, std::vector<std::string>{c.offered});
        // The notice fires once per written file, with the path the user chose.
        EXPECT_EQ(kept, std::vector<std::string>{dir.file(c.file)});
        kept.clear();
        std::ifstream in(dir.file(c.file), std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(pdf.empty());
        const PdfProbe probe(pdf);
        EXPECT_NE(probe.text().find(c.text), std::string::npos);
        // The label sheet's width comes from a default template, so it is not checked.
        if (c.width > 0) {
            EXPECT_NEAR(probe.pageSizes().at(0).width, c.width, 0.5);
        }
    }
    // The print dialog, which would have nothing to offer, was never shown.
    EXPECT_TRUE(dialog.offered.empty());

    // Keeping no file is no error and writes nothing.
    dialog.pdfFile.reset();
    EXPECT_NO_THROW(receipts.printReceipt(ReceiptMap().details()));
    // The callback throws if drawn, so false shows the document was not built once saving is
    // declined.
    EXPECT_FALSE(printing.printDocument(PrintPageFormat::a4(), {"Документ", "Документ"},
                                        [](const PrintPageFormat&) -> std::string { throw std::logic_error("built"); },
                                        {}));
    // Only the files of the cases exist, so declining wrote nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              static_cast<std::ptrdiff_t>(cases.size()));

    // A file that cannot be written is said, not reported as kept.
    dialog.pdfFile = dir.file("нет/такой/папки.pdf");
    // The folder does not exist: writing fails with an error, and the kept notice stays silent.
    EXPECT_THROW(receipts.printReceipt(ReceiptMap().details()), FormatException);
    EXPECT_TRUE(kept.empty());
}

// Runs the step once a window the search finds is shown and in front, as a person answers what
// they see; the step may open a modal dialog of its own, which the next step answers.
void whenInFront(std::function<QWidget*()> find, std::function<void(QWidget&)> step) {
    // The timer has no parent; it is freed by deleteLater once the event loop turns again.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, find = std::move(find), step = std::move(step)] {
        QWidget* window = find();
        // A hidden window or one that is not active is not answered yet; the check runs again in
        // 10 ms.
        if (window == nullptr || !window->isVisible() || QApplication::activeWindow() != window) return;
        // Stopped before the step, because a step that opens a modal dialog runs a nested event
        // loop, in which a live timer would fire again.
        timer->stop();
        timer->deleteLater();
        step(*window);
    });
    // Must be started before the call that opens the window, since that call blocks in the
    // dialog's own loop, which is where the timer fires.
    timer->start(10);
}

template <typename Dialog>
std::function<QWidget*()> shown(const char* objectName) {
    // Only visible top-level widgets of the type with that object name match; the first found is
    // returned.
    return [objectName]() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<Dialog*>(widget) != nullptr && widget->objectName() == objectName && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
}

// The key goes to whatever widget has the focus, as a real Enter would.
void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable path gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With no printer, two sales' receipts kept one after the other with Enter in the save dialog:
// each is offered under its number, so the second does not take the first's place. The same
// receipt kept again asks in its own words before replacing the file, and Enter there keeps it.
TEST_F(CupsPrintingTest, ReceiptsKeptOneAfterTheOtherWithEnterAreTwoFiles) {
    cups->removeQueues();
    // Installed on the whole application, so it reaches the save dialog and the question.
    EnterActivatesButton::install(*QCoreApplication::instance());
    TempDir home;
    // HOME and XDG_CONFIG_HOME point into a temporary directory, so the dialog's default folder is
    // this Documents folder and no settings outside it are used or changed.
    ScopedEnv homeVariable("HOME", home.path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (home.path() / ".config").c_str());
    const std::string documents = home.file("Documents");
    // The expected paths below assume the file dialog starts in this folder, so it must exist.
    std::filesystem::create_directories(documents);
    // The program's window, in its look, which its dialogs take from it.
    QWidget window;
    AppTheme::apply(window);
    window.resize(1280, 720);
    window.show();
    // Each print is asked for in the window, in front again once the last dialog closed, as the
    // window manager gives it back.
    const auto inFront = [&window] {
        // The watcher in whenInFront answers only an active window, and dialogs opened from the
        // window come to the front only if it is active first.
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    QtPrintDialog saveDialog;
    CupsPrintService shelf(saveDialog);
    PrintingService keeping(shelf);
    ReceiptService keptReceipts(keeping);
    const auto receiptOf = [](std::int64_t id, const char* name) {
        ReceiptMap map;
        map.sale.set("id", id);
        map.items[1].set("name", name);
        return map.details();
    };
    // Arms the watcher, brings the window to the front, then blocks in printReceipt until Enter is
    // pressed in the save dialog; returns the file name the dialog suggested.
    const auto keepWithEnter = [&](std::int64_t id, const char* name) {
        QString offered;
        whenInFront(shown<QFileDialog>("pdfFileDialog"), [&](QWidget& dialog) {
            offered = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
            // The screenshots are written relative to the working directory.
            std::filesystem::create_directories("screenshots");
            dialog.grab().save(QStringLiteral("screenshots/save-dialog-%1.png").arg(id));
            pressEnter();
        });
        EXPECT_TRUE(inFront());
        keptReceipts.printReceipt(receiptOf(id, name));
        return offered.toStdString();
    };

    // Sale 3 is suggested as «Товарный чек №3.pdf» and sale 4 as «…№4.pdf», so the second save
    // cannot overwrite the first.
    EXPECT_EQ(keepWithEnter(3, "Кофе молотый"), "Товарный чек №3.pdf");
    EXPECT_EQ(keepWithEnter(4, "Чай зелёный"), "Товарный чек №4.pdf");
    const std::string third = documents + "/Товарный чек №3.pdf";
    const std::string fourth = documents + "/Товарный чек №4.pdf";
    EXPECT_TRUE(contains(PdfProbe(fileText(third)).text(), "Кофе молотый"));
    EXPECT_TRUE(contains(PdfProbe(fileText(fourth)).text(), "Чай зелёный"));

    // The third receipt once more, over a file that is there.
    const std::string before = fileText(third);
    QString title;
    QString question;
    bool saveDialogStayed = false;
    // The question's watcher is armed before Enter in the save dialog, because that Enter opens
    // the question modally and pressEnter does not return until it closes.
    whenInFront(shown<QFileDialog>("pdfFileDialog"), [&](QWidget& dialog) {
        whenInFront(shown<QDialog>("confirmDialog"), [&](QWidget& asked) {
            title = asked.windowTitle();
            question = asked.findChild<QLabel*>("confirmContent")->text();
            std::filesystem::create_directories("screenshots");
            asked.grab().save("screenshots/replace-question.png");
            // Enter on the question must not replace the file: the save dialog stays open and the
            // file keeps its bytes.
            pressEnter();
        });
        pressEnter();
        saveDialogStayed = dialog.isVisible();
        // The save dialog is then rejected, so this print ends with nothing written.
        qobject_cast<QDialog*>(&dialog)->reject();
    });
    ASSERT_TRUE(inFront());
    keptReceipts.printReceipt(receiptOf(3, "Сахар"));
    EXPECT_EQ(title.toStdString(), "Заменить файл?");
    // The question names both the file and the folder it is in.
    EXPECT_EQ(question.toStdString(),
              QStringLiteral("Файл «Товарный чек №3.pdf» уже есть в папке «%1». Если заменить его, "
                             "прежний документ пропадёт.")
                  .arg(QString::fromStdString(documents))
                  .toStdString());
    EXPECT_TRUE(saveDialogStayed);
    EXPECT_EQ(fileText(third), before);

    // Replacing it takes the question's own button.
    whenInFront(shown<QFileDialog>("pdfFileDialog"), [&](QWidget&) {
        whenInFront(shown<QDialog>("confirmDialog"), [](QWidget& asked) {
            // Only a click on the accept button replaces the file.
            QTest::mouseClick(asked.findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
        });
        pressEnter();
    });
    ASSERT_TRUE(inFront());
    keptReceipts.printReceipt(receiptOf(3, "Сахар"));
    EXPECT_TRUE(contains(PdfProbe(fileText(third)).text(), "Сахар"));
    // The replacement touched only the third sale's file.
    EXPECT_TRUE(contains(PdfProbe(fileText(fourth)).text(), "Чай зелёный"));
}

// The file first offered is named after the job, without what a file name cannot hold.
TEST(QtPrintDialogTest, TheSuggestedFileIsTheJobsNameInTheFolder) {
    EXPECT_EQ(QtPrintDialog::suggestedFile("Товарный чек", "/home/shop/Документы"),
              QStringLiteral("/home/shop/Документы/Товарный чек.pdf"));
    // The characters / and : become -, as in 12/2024 to 12-2024.
    EXPECT_EQ(QtPrintDialog::suggestedFile("Акт сверки №12/2024: ООО «Ромашка»", "/tmp"),
              QStringLiteral("/tmp/Акт сверки №12-2024- ООО «Ромашка».pdf"));
    // A name of only spaces falls back to «Документ».
    EXPECT_EQ(QtPrintDialog::suggestedFile("  ", "/tmp"), QStringLiteral("/tmp/Документ.pdf"));
    // No longer than a file name can be.
    const QString longest =
        QtPrintDialog::suggestedFile("Акт сверки с " + std::string(150, 'x') + std::string(150, 'y'), "/tmp");
    // The name, .pdf included, is cut to 255 bytes in UTF-8; the Cyrillic prefix takes two bytes a
    // letter, and the tail checked is the run of y and x that remains next to .pdf.
    EXPECT_EQ(QFileInfo(longest).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(longest.endsWith("xyyy.pdf") || longest.endsWith("y.pdf"));
}

TEST_F(CupsPrintingTest, ChoosingAFileInTheDialogWritesTheDocumentThere) {
    cups->addQueue("Офис");
    TempDir dir;
    // An empty printer with an output file stands for «print to file»; the 80 mm width chosen
    // replaces the receipt's own width.
    dialog.answer = PrintChoice{"", dir.file("чек.pdf"), PrintPageFormat::millimetres(80, 220)};
    receipts.printReceipt(ReceiptMap().details());
    std::ifstream in(dir.file("чек.pdf"), std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NEAR(PdfProbe(pdf).pageSizes().at(0).width, mm(80), 0.5);

    // The folder does not exist, so writing the file throws.
    dialog.answer = PrintChoice{"", dir.file("нет/такой/папки.pdf"), PrintPageFormat::a4()};
    EXPECT_THROW(receipts.printReceipt(ReceiptMap().details()), FormatException);
}

// Answers the next modal dialog as a person would, once it is on screen.
void answerDialog(bool accept) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, accept] {
        // Polls until a modal dialog is active and answers that one, whichever it is.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        timer->deleteLater();
        timer->stop();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start(10);
}

TEST_F(CupsPrintingTest, TheSystemPrintDialogOffersTheQueuesAndReportsTheChoiceOrNothingWhenCancelled) {
    const std::string office = cups->addQueue("Офис");
    cups->makeDefault(office);
    QtPrintDialog systemDialog;

    // Armed before choose, which blocks in the modal dialog until the timer answers it.
    answerDialog(false);
    EXPECT_FALSE(systemDialog.choose({"Товарный чек", "Товарный чек №3"}, PrintPageFormat::millimetres(58, 220)));

    answerDialog(true);
    const std::optional<PrintChoice> choice =
        systemDialog.choose({"Товарный чек", "Товарный чек №3"}, PrintPageFormat::a4());
    ASSERT_TRUE(choice);
    // Accepting without a change keeps the default queue made above, not a file.
    EXPECT_EQ(choice->printer, office);
    EXPECT_TRUE(choice->outputFile.empty());
    // The paper is what the dialog settled on for that printer.
    EXPECT_GT(choice->format.width, 0);
    // Only a portrait sheet of some size is required, whatever the printer offers.
    EXPECT_GT(choice->format.height, choice->format.width);
}

// Slot k of a sheet, in points, less a millimetre all round so the label's frame stays out.
struct Slot {
    double left, top, width, height;
};
// For 2 columns, slot 3 is column 3 % 2 = 1 and row 3 / 2 = 1: left is margin + 1 × (width +
// horizontal gap) + 1 mm, and the width is the label's less 2 mm.
Slot slotOf(const LabelTemplate& t, int k) {
    const int column = k % t.columns();
    const int row = k / t.columns();
    return {mm(t.marginMm() + column * (t.widthMm() + t.gapXMm()) + 1),
            mm(t.marginMm() + row * (t.heightMm() + t.gapYMm()) + 1), mm(t.widthMm() - 2), mm(t.heightMm() - 2)};
}

// The code read on every slot of every page; "" for a slot without one.
std::vector<std::vector<std::string>> codesBySlot(const PdfProbe& probe, const LabelTemplate& t, int pages) {
    std::vector<std::vector<std::string>> sheets;
    for (int page = 1; page <= pages; ++page) {
        sheets.emplace_back();
        // Pages are numbered from 1 for the probe, slots from 0 across each row.
        for (int k = 0; k < t.columns() * t.rows(); ++k) {
            const Slot s = slotOf(t, k);
            const std::vector<PdfProbe::Code> codes = probe.codesIn(page, s.left, s.top, s.width, s.height);
            // A slot with more than one code shows as "(several)" rather than letting one hide the
            // other.
            sheets.back().push_back(codes.size() == 1 ? codes[0].text : codes.empty() ? "" : "(several)");
        }
    }
    return sheets;
}

TEST_F(CupsPrintingTest, AFullSheetOfLabelsGoesStraightToTheLabelPrinterAtItsOwnSize) {
    const std::string queue = cups->addQueue("Этикетки");
    const std::vector<Product> products = {labelProduct("Чай чёрный", "4600000000011", 15000, "CH-100"),
                                           labelProduct("Кофе молотый", "4600000000028", 45990, ""),
                                           labelProduct("Сахар", "SUGAR-1KG", 8900, "S-1")};
    LabelTemplate::Fields fields = threeByEightSheet();
    // 3 products × 8 copies give the 24 codes the expectation lists, one per slot, which fills
    // exactly one page.
    fields.copies = 8;
    const LabelTemplate sheet(fields);

    labels.printLabels(products, {{"printer_url", queue}}, sheet);

    EXPECT_TRUE(dialog.offered.empty());
    const PdfProbe probe(cups->job(queue, 0));
    const std::vector<PdfProbe::PageSize> pages = probe.pageSizes();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, mm(224), 0.5);
    EXPECT_NEAR(pages[0].height, mm(320), 0.5);
    // Printed at the sheet's own size and unscaled, whatever the printer's paper.
    const std::string options = cups->jobOptions(queue, 0);
    // The custom medium is the sheet in points: 224 mm × 72 / 25.4 = 634.961 and 320 mm × 72 /
    // 25.4 = 907.087.
    EXPECT_TRUE(contains(options, "media=Custom.634.961x907.087")) << options;
    EXPECT_TRUE(contains(options, "print-scaling=none")) << options;

    std::vector<std::string> expected;
    // Copies of one product fill consecutive slots before the next product starts.
    for (const Product& p : products) expected.insert(expected.end(), 8, p.barcode());
    EXPECT_EQ(codesBySlot(probe, sheet, 1), std::vector<std::vector<std::string>>{expected});
    const std::string text = probe.text();
    // Prices come in hundredths: 15000 reads 150,00 руб. and 45990 reads 459,90 руб.; the product
    // with no article prints no «Арт.».
    for (const char* part : {"Чай чёрный", "150,00 руб.", "Арт. CH-100", "459,90 руб.", "Арт. S-1", "SUGAR-1KG"}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
}

TEST_F(CupsPrintingTest, LabelsFromTheThirdSlotComeOutInOrderOverTwoSheetsThroughTheDialog) {
    const std::string queue = cups->addQueue("Офис");
    const std::vector<Product> products = {labelProduct("Чай", "ЧАЙ-001", 15000, ""),
                                           labelProduct("Кофе", "4600000000028", 45990, "")};
    LabelTemplate::Fields fields;
    fields.widthMm = 50;
    fields.heightMm = 40;
    fields.columns = 2;
    fields.rows = 2;
    // Printing starts at the third slot of the first page: 2 products × 3 copies = 6 labels, two
    // on page 1 after two empty slots, and four on page 2.
    fields.startPosition = 3;
    fields.copies = 3;
    const LabelTemplate sheet(fields);
    dialog.answer = PrintChoice{queue, "", PrintPageFormat::a4()};

    labels.printLabels(products, {}, sheet);

    ASSERT_EQ(dialog.offered.size(), 1u);
    EXPECT_EQ(dialog.jobNames[0], "QR-этикетки товаров");
    // The dialog is offered the label sheet's format, not A4, and the pages keep the sheet's size
    // even though A4 was chosen.
    EXPECT_EQ(dialog.offered[0], LabelPrintService::sheetFormat(sheet));
    const PdfProbe probe(cups->job(queue, 0));
    const std::vector<PdfProbe::PageSize> pages = probe.pageSizes();
    ASSERT_EQ(pages.size(), 2u);
    for (const PdfProbe::PageSize& page : pages) {
        EXPECT_NEAR(page.width, mm(2 * 2 + 2 * 50 + 2), 0.5);
        EXPECT_NEAR(page.height, mm(2 * 2 + 2 * 40 + 2), 0.5);
    }
    EXPECT_TRUE(contains(cups->jobOptions(queue, 0), "print-scaling=none"));
    const std::string tea = "ЧАЙ-001";
    const std::string coffee = "4600000000028";
    EXPECT_EQ(codesBySlot(probe, sheet, 2),
              (std::vector<std::vector<std::string>>{{"", "", tea, tea}, {tea, coffee, coffee, coffee}}));
}

// A sale made at the till and read back the way the receipt dialog reads it.
class CupsReceiptOfASaleTest : public CupsTillTest {};

TEST_F(CupsReceiptOfASaleTest, AMixedSaleWithADiscountPrintsStraightToTheReceiptPrinterOnA58MmRoll) {
    const std::string queue = cups->addQueue("Чековый принтер");
    ProductInput cheese;
    cheese.name = "Сыр «Российский»";
    cheese.unit = "кг";
    cheese.price = rub(120);
    cheese.cost = rub(80);
    cheese.openingStock = 5;
    const std::int64_t cheeseId = repo().products().saveProduct(cheese).id();
    // The 42nd receipt of the shop.
    db().execute("DELETE FROM sqlite_sequence WHERE name = 'sales'");
    db().execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('sales', 41)");
    const Sale sale = repo().sales().createSale(rub(50), rub(200), rub(10), "Постоянный покупатель", cashierId,
                                                cart({{cheeseId, 0.5}, {coffeeId, 1}}));
    ASSERT_EQ(sale.id(), 42);
    ASSERT_EQ(sale.paymentMethod(), "mixed");
    // The sale time is rewritten so the receipt's date is known: the stored 21:30 is expected to
    // print as 00:30 on the next day.
    db().execute("UPDATE sales SET created_at = '2024-03-01 21:30:00' WHERE id = 42");
    repo().settings().saveSettings({{"receipt_width_mm", "58"}, {"receipt_direct_print", "1"}, {"printer_url", queue}});

    receipts.printReceipt(repo().sales().saleDetails(42));

    EXPECT_TRUE(dialog.offered.empty());
    const PdfProbe probe(cups->job(queue, 0));
    const std::vector<PdfProbe::PageSize> pages = probe.pageSizes();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, mm(58), 0.5);
    EXPECT_NEAR(pages[0].height, mm(130), 0.5);
    // A receipt on a roll carries no custom medium, unlike the label sheet.
    EXPECT_FALSE(contains(cups->jobOptions(queue, 0), "media="));
    const std::string text = flat(probe.text());
    // 0.5 kg × 120,00 = 60,00 and 1 × 200,00, less the 10,00 discount, make the 250,00 total.
    for (const char* part : {"Магазин", "ТОВАРНЫЙ ЧЕК № 42", "от 02.03.2024 00:30", "1. Сыр «Российский»",
                             "0,50 × 120,00 руб.", "60,00 руб.", "1 × 200,00 руб.", "Скидка", "-10,00 руб.", "ИТОГО",
                             "250,00 руб.", "картой", "НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ", "Спасибо за покупку!"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    // The expected text shows no change line for this sale.
    EXPECT_FALSE(contains(text, "Сдача"));
}

}  // namespace
}  // namespace kavro::test
