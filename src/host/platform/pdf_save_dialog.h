#pragma once

#include <QFileDialog>

namespace kavro {

// The toolkit's save dialog for a document kept as a PDF file, sized within the window it opens
// over: a file that is already there is replaced only after our own question says so, and "no"
// leaves the dialog open for another name.
class PdfSaveDialog : public QFileDialog {
public:
    PdfSaveDialog(QWidget* parent, const QString& suggestedFile);

    // The chosen file with its ".pdf", which a typed name may leave out.
    static QString withExtension(const QString& file);

    void accept() override;
};

}  // namespace kavro
