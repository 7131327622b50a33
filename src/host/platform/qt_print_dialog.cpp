#include "host/platform/qt_print_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace kavro {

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

std::optional<std::string> QtPrintDialog::choosePdfFile(const std::string& jobName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                QStringLiteral("Принтер не найден — сохраните документ в PDF"),
                                                suggestedFile(jobName, folder), QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty()) return std::nullopt;
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    return file.toStdString();
}

}  // namespace kavro
