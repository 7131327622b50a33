// With no printer a document is kept as a PDF file through the host's save dialog: it opens within
// the program's window and in its look, whichever document it is and wherever it was printed from.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "data/services/printing/private_cups.h"
#include "host/platform/cups_print_service.h"
#include "host/platform/qt_print_dialog.h"
#include "report_shop.h"
#include "screen_size.h"
#include "ui/features/reports/sale_tile_delegate.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// What the save dialog was when it came up.
struct SeenDialog {
    // Set only once the timer finds the dialog; it is asserted after printing, so a dialog that
    // never came up fails the case.
    bool seen = false;
    // The dialog's class name, compared in every case with the first one seen, so each way of
    // printing uses the same kind of dialog.
    QString kind;
    // Frame geometry, title bar included, to compare with the window's own frame geometry.
    QRect frame;
    // The style its buttons are drawn in.
    QString buttonStyle;
    // The width of the list's name column, and of the narrowest of its other columns.
    int nameWidth = 0;
    // Starts at the width of column 1 and is lowered by each visible column after it; both widths
    // stay 0 when no file list is found.
    int narrowestOtherWidth = 0;
};

// Each test runs against the private CUPS scheduler with every queue removed, so there is no
// printer.
class SaveDialogPlaceTest : public UiTest {
protected:
    void SetUp() override {
        std::string whyNot;
        PrivateCups* cups = PrivateCups::instance(whyNot);
        // instance fills whyNot when it returns null; GTEST_SKIP in SetUp skips the test body.
        if (cups == nullptr) GTEST_SKIP() << "No private CUPS scheduler can run here: " << whyNot;
        cups->removeQueues();
        // The fixture's service, built on dialog_, is handed over here and lives as long as the
        // fixture.
        printSystem_ = &system_;
    }

    // Notes the save dialog once it is in front and closes it as a person would cancel it.
    void noteSaveDialog(SeenDialog& seen, const QString& shot) {
        // The dialog is modal and may hold the print call in its own event loop, so it is looked
        // for from a timer, which fires within that loop too; the timer has no parent and deletes
        // itself.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &seen, shot] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Other modal windows, such as the sections dialog or the receipt, are passed over
            // until the file dialog of that name is visible.
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("pdfFileDialog") || !dialog->isVisible())
                return;
            // Stopped first so no later tick records a second time; deleteLater because the timer
            // is the sender of the running slot.
            timer->stop();
            timer->deleteLater();
            seen.seen = true;
            seen.kind = QString::fromLatin1(dialog->metaObject()->className());
            seen.frame = dialog->frameGeometry();
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
                // The first button's style, to compare with the style of the program's own print
                // button.
                seen.buttonStyle = QString::fromLatin1(buttons->buttons().first()->style()->metaObject()->className());
            }
            if (auto* list = dialog->findChild<QTreeView*>("treeView")) {
                const QHeaderView& header = *list->header();
                seen.nameWidth = header.sectionSize(0);
                // Example: columns 250, 80, 60 hidden and 100 give a narrowest of 80; column 1 is
                // taken whether hidden or not.
                seen.narrowestOtherWidth = header.sectionSize(1);
                for (int column = 2; column < header.count(); ++column) {
                    if (!header.isSectionHidden(column))
                        seen.narrowestOtherWidth = std::min(seen.narrowestOtherWidth, header.sectionSize(column));
                }
            }
            // The shot is taken while the dialog is still shown, before rejecting it.
            saveScreenshot(*dialog, shot);
            // Rejecting cancels as a person would, so no file is written and the print call
            // returns.
            dialog->reject();
        });
        timer->start(10);
    }

    QtPrintDialog dialog_;
    // Built from dialog_, which member order constructs first.
    CupsPrintService system_{dialog_};
};

TEST_F(SaveDialogPlaceTest, EverySaveDialogOpensWithinTheWindowInTheProgramsLook) {
    // ReportShop writes into the repository of the first start; the second start comes after, with
    // the data in place.
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    auto* shell = qobject_cast<DesktopShell*>(home());
    ASSERT_NE(shell, nullptr);
    // The look of the program's own buttons.
    shell->select(ShellDestination::Page::reports);
    settle();
    auto* reportsPrint = window_->findChild<QPushButton*>("printButton");
    ASSERT_NE(reportsPrint, nullptr);
    const QString programStyle = QString::fromLatin1(reportsPrint->style()->metaObject()->className());
    shell->select(ShellDestination::Page::pos);
    settle();
    // Pressed once before the cases, ahead of the sale made in the third case.
    QTest::mouseClick(window_->findChild<QPushButton*>("shiftButton"), Qt::LeftButton);
    settle();

    struct Case {
        const char* document;
        std::function<void()> print;
    };
    // Each case ends on the click that brings up the save dialog; an ASSERT inside a lambda only
    // returns from that lambda.
    const Case cases[] = {
        {"control-report",
         [&] {
             shell->select(ShellDestination::Page::reports);
             settle();
             QTest::mouseClick(window_->findChild<QPushButton*>("printButton"), Qt::LeftButton);
             settle();
             auto* sections = window_->findChild<QDialog*>("reportSectionsDialog");
             ASSERT_NE(sections, nullptr);
             QTest::mouseClick(sections->findChild<QPushButton*>("sectionsProceed"), Qt::LeftButton);
         }},
        {"receipt-from-sales-history",
         [&] {
             shell->select(ShellDestination::Page::reports);
             settle();
             auto* list = window_->findChild<QListView*>("salesList");
             ASSERT_NE(list, nullptr);
             const QRect tile = list->visualRect(list->model()->index(1, 0));
             // printButton maps the tile's rectangle to the print button's rectangle within it.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, SaleTileDelegate::printButton(tile).center());
         }},
        {"receipt-after-a-sale",
         [&] {
             shell->select(ShellDestination::Page::pos);
             settle();
             auto* search = window_->findChild<QWidget*>("posSearchField");
             typeText(search, QStringLiteral("Кофе"));
             QTest::keyClick(search, Qt::Key_Return);
             settle();
             QTest::mouseClick(window_->findChild<QPushButton*>("payButton"), Qt::LeftButton);
             settle();
             QTest::mouseClick(window_->findChild<QPushButton*>("completeSaleButton"), Qt::LeftButton);
             settle();
             QWidget* receipt = window_->findChild<QWidget*>("receiptDialog");
             ASSERT_NE(receipt, nullptr);
             QTest::mouseClick(receipt->findChild<QPushButton*>("printReceiptButton"), Qt::LeftButton);
         }},
    };
    QString firstKind;
    // The laptop's and the narrow window, and one narrower than the dialog would be by itself.
    std::vector<ScreenAndWindow> places(std::begin(kLaptopAndNarrowWindows), std::end(kLaptopAndNarrowWindows));
    places.push_back({{1400, 840}, {540, 640}});
    for (const ScreenAndWindow& place : places) {
        SCOPED_TRACE(place.window.width());
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.document);
            // Each case starts from the active main window, so the dialog opens over it.
            window_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
            SeenDialog seen;
            // Armed before printing, since the print call may not return until the dialog closes.
            noteSaveDialog(seen, QStringLiteral("save-dialog-%1-%2").arg(place.window.width()).arg(c.document));
            c.print();
            settle();
            ASSERT_TRUE(seen.seen) << "no save dialog came up";
            const QRect window = window_->frameGeometry();
            EXPECT_TRUE(window.contains(seen.frame))
                << "the dialog at " << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width() << "x"
                << seen.frame.height() << ", the window at " << window.x() << "," << window.y() << " " << window.width()
                << "x" << window.height();
            // The first case seen sets the kind every later one must match.
            if (firstKind.isEmpty()) firstKind = seen.kind;
            EXPECT_EQ(seen.kind, firstKind);
            EXPECT_EQ(seen.buttonStyle, programStyle);
            EXPECT_GE(seen.nameWidth, seen.narrowestOtherWidth) << "the files' names have room in the list";
            // A sale leaves its receipt dialog open; it is closed so the next case starts from the
            // page.
            if (QWidget* receipt = window_->findChild<QWidget*>("receiptDialog")) {
                receipt->findChild<QPushButton*>("receiptDoneButton")->click();
                settle();
            }
        }
    }
}

}  // namespace
}  // namespace kavro::test
