#include "host/platform/qt_print_dialog.h"

#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "host/platform/focus_before_click.h"
#include "host/platform/pdf_save_dialog.h"

namespace kavro {

namespace {

// The window a print's dialog opens over, in its look: the one in front; else, while the dialog
// the print was asked from is closing (the sections of the control report) and nothing is in
// front yet, the nearest shown window it was opened over; else the program's window.
QWidget* windowInFront(QWidget* focusBefore) {
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window != nullptr && window->isVisible()) return window;
    }
    for (QWidget* window = focusBefore != nullptr ? focusBefore->window() : nullptr; window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible()) return window;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window) return window;
    }
    return nullptr;
}

}  // namespace

QtPrintDialog::QtPrintDialog() : focus_(std::make_unique<FocusBeforeClick>(*QCoreApplication::instance())) {}

QtPrintDialog::~QtPrintDialog() = default;

std::optional<PrintChoice> QtPrintDialog::choose(const DocumentNames& names, const PrintPageFormat& offered) {
    QPrinter printer(QPrinter::HighResolution);
    // The job itself is handed to the print system under its own name (CupsPrintService).
    printer.setDocName(QString::fromStdString(names.file));
    const QPageSize size(QSizeF(offered.width, offered.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait,
                    QMarginsF(offered.marginLeft, offered.marginTop, offered.marginRight, offered.marginBottom),
                    QPageLayout::Point));

    QPrintDialog dialog(&printer, windowInFront(focus_->widget()));
    dialog.setWindowTitle(QString::fromStdString(names.file));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    PrintChoice choice;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        choice.outputFile = printer.outputFileName().toStdString();
    } else {
        choice.printer = printer.printerName().toStdString();
    }
    const QPageLayout layout = printer.pageLayout();
    const QSizeF page = layout.pageSize().size(QPageSize::Point);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    choice.format = {landscape ? page.height() : page.width(),
                     landscape ? page.width() : page.height(),
                     margins.left(),
                     margins.top(),
                     margins.right(),
                     margins.bottom()};
    return choice;
}

QString QtPrintDialog::suggestedFile(const std::string& fileName, const QString& folder) {
    QString name = QString::fromStdString(fileName).trimmed();
    // A document's name may hold what a file name cannot ("№17/2").
    for (const QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                            QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')}) {
        name.replace(bad, QLatin1Char('-'));
    }
    if (name.isEmpty()) name = QStringLiteral("Документ");
    // A file name holds at most 255 bytes; a supplier's long name in an act's could pass that.
    constexpr qsizetype kMostBytes = 255 - 4;
    while (name.toUtf8().size() > kMostBytes) name.chop(name.back().isLowSurrogate() ? 2 : 1);
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString QtPrintDialog::documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A folder that is not there would leave the dialog in the program's working folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

std::optional<std::string> QtPrintDialog::choosePdfFile(const std::string& fileName) {
    const QPointer<QWidget> focusBefore = focus_->widget();
    PdfSaveDialog dialog(windowInFront(focusBefore), suggestedFile(fileName, documentsFolder()));
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focusBefore && focusBefore->isVisible()) focusBefore->setFocus(Qt::OtherFocusReason);
    if (!accepted) return std::nullopt;
    const QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty()) return std::nullopt;
    return PdfSaveDialog::withExtension(file).toStdString();
}

}  // namespace kavro
