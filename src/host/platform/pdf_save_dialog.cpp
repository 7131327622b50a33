#include "host/platform/pdf_save_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeView>

#include "host/platform/russian_file_listing.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_frame.h"

namespace kavro {

PdfSaveDialog::PdfSaveDialog(QWidget* parent, const QString& suggestedFile)
    : QFileDialog(parent, QStringLiteral("Принтер не найден — сохраните документ в PDF"), suggestedFile,
                  QStringLiteral("PDF (*.pdf)")) {
    setObjectName(QStringLiteral("pdfFileDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The toolkit's own question carries this dialog's title and looks at the name as typed,
    // without the ".pdf" that is added to it.
    setOption(QFileDialog::DontConfirmOverwrite);
    setProxyModel(new RussianFileListing(this));
    // The toolkit's own dialog has its list; a system dialog has none and lists in its own way.
    if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) RussianFileListing::fitColumns(*list);
    // Within the room the window it opens over leaves, as the program's own dialogs are.
    resize(sizeHint().boundedTo(DialogFrame::room(parent)));
}

QString PdfSaveDialog::withExtension(const QString& file) {
    return file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".pdf");
}

void PdfSaveDialog::accept() {
    const QStringList files = selectedFiles();
    const QFileInfo file(files.isEmpty() ? QString() : withExtension(files.constFirst()));
    if (!files.isEmpty() && file.isFile()) {
        auto* question = new ConfirmDialog(
            QStringLiteral("Заменить файл?"),
            QStringLiteral("Файл «%1» уже есть в папке «%2». Если заменить его, прежний документ пропадёт.")
                .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
            QStringLiteral("Заменить"), this, true);
        // Enter keeps the file that is there: losing a document takes a deliberate choice.
        if (auto* keep = question->findChild<QPushButton*>(QStringLiteral("confirmCancel"))) {
            keep->setDefault(true);
            keep->setFocus(Qt::OtherFocusReason);
        }
        if (question->exec() != QDialog::Accepted) return;
    }
    QFileDialog::accept();
}

}  // namespace kavro
