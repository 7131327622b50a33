#include "host/platform/qt_print_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTreeView>

#include "host/platform/focus_before_click.h"
#include "host/platform/russian_file_listing.h"

namespace kavro {

QtPrintDialog::QtPrintDialog() : focus_(std::make_unique<FocusBeforeClick>(*QCoreApplication::instance())) {}

QtPrintDialog::~QtPrintDialog() = default;

std::optional<PrintChoice> QtPrintDialog::choose(const std::string& jobName, const PrintPageFormat& offered) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(jobName));
    const QPageSize size(QSizeF(offered.width, offered.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait,
                    QMarginsF(offered.marginLeft, offered.marginTop, offered.marginRight, offered.marginBottom),
                    QPageLayout::Point));

    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(jobName));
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

QString QtPrintDialog::suggestedFile(const std::string& jobName, const QString& folder) {
    QString name = QString::fromStdString(jobName).trimmed();
    // A job's name may hold what a file name cannot ("№17/2").
    for (const QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                            QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')}) {
        name.replace(bad, QLatin1Char('-'));
    }
    if (name.isEmpty()) name = QStringLiteral("Документ");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString QtPrintDialog::documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A folder that is not there would leave the dialog in the program's working folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

std::optional<std::string> QtPrintDialog::choosePdfFile(const std::string& jobName) {
    const QPointer<QWidget> focusBefore = focus_->widget();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Принтер не найден — сохраните документ в PDF"),
                       suggestedFile(jobName, documentsFolder()), QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("pdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setProxyModel(new RussianFileListing(&dialog));
    // The toolkit's own dialog has its list; a system dialog has none and lists in its own way.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) RussianFileListing::fitColumns(*list);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focusBefore && focusBefore->isVisible()) focusBefore->setFocus(Qt::OtherFocusReason);
    if (!accepted) return std::nullopt;
    QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty()) return std::nullopt;
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    return file.toStdString();
}

}  // namespace kavro
