#include "ui/core/widgets/kept_document_notice.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "data/services/printing/printing_service.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/kavro_app.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// A document kept as a PDF file says where it went, in the window in front once the print is
// over; one that went to a printer, or was not kept, says nothing of a file.
class KeptDocumentNoticeTest : public UiTest {
protected:
    void printDocument() {
        PrintingService& printing = app().registry().get<PrintingService>();
        printing.printDocument(PrintPageFormat::a4(), {"Товарный чек", "Товарный чек №1"},
                               [](const PrintPageFormat&) { return std::string("%PDF-1.4"); }, {});
    }

    QDialog& openDialogOverTheShell() {
        auto* dialog = new QDialog(home());
        dialog->setObjectName("printingDialog");
        new QVBoxLayout(dialog);
        dialog->resize(480, 300);
        openDialog(home(), dialog);
        settle();
        return *dialog;
    }

    static QString textIn(QWidget& window) {
        SnackBar* bar = SnackBar::existing(&window);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
};

TEST_F(KeptDocumentNoticeTest, TheWindowInFrontSaysWhereTheFileWasKept) {
    start();
    loginWithPin(defaultPin);
    const std::string file = "/home/kassa/Документы/Товарный чек.pdf";
    const QString said = QStringLiteral("Документ сохранён: /home/kassa/Документы/Товарный чек.pdf");

    printing_.keptFile = file;
    printDocument();
    settle();
    EXPECT_EQ(snackBarText(), said) << "printed from a page";

    // A long file name wraps in the bar, at both window sizes.
    printing_.keptFile =
        "/home/kassa/Документы/Акт сверки с ООО «Молочный двор» за первый квартал две тысячи двадцать шестого года.pdf";
    for (const QSize size : {QSize(1366, 768), QSize(700, 800)}) {
        app().resize(size);
        printDocument();
        settle();
        EXPECT_EQ(snackBarText(), "Документ сохранён: " + QString::fromStdString(*printing_.keptFile));
        saveScreenshot(app(), QStringLiteral("kept-document-%1").arg(size.width()));
    }
    printing_.keptFile = file;

    clearMessage(home());
    QDialog& dialog = openDialogOverTheShell();
    printDocument();
    settle();
    EXPECT_EQ(textIn(dialog), said) << "printed from a dialog that stays open";
    EXPECT_EQ(snackBarText(), "");

    // A dialog that closes once it has printed leaves the message to the window below.
    printDocument();
    dialog.accept();
    settle();
    EXPECT_EQ(snackBarText(), said);

    clearMessage(home());
    printing_.keptFile.reset();
    printDocument();
    settle();
    EXPECT_EQ(snackBarText(), "") << "sent to a printer";
    printing_.keptFile = file;
    printing_.printed = false;
    printDocument();
    settle();
    EXPECT_EQ(snackBarText(), "") << "not kept";
}

}  // namespace
}  // namespace kavro::test
