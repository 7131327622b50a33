#pragma once

#include <QString>
#include <memory>

#include "data/services/printing/print_dialog.h"

namespace kavro {

class FocusBeforeClick;

// The toolkit's modal print dialog (QPrintDialog) over the program's window in front, and its
// save dialog for a PDF file when there is no printer. Made once the application exists.
class QtPrintDialog : public PrintDialog {
public:
    QtPrintDialog();
    ~QtPrintDialog() override;

    // The dialog is titled after the document as its file is named, which the dialog offers when
    // printing to a file is chosen there.
    std::optional<PrintChoice> choose(const DocumentNames& names, const PrintPageFormat& offered) override;
    // The save dialog starts in the user's documents folder, lists the files in Russian and, once
    // closed, gives the focus back where it was before the print was asked for.
    std::optional<std::string> choosePdfFile(const std::string& fileName) override;

    // The file offered first: the document's file name, made fit for a file, in the folder.
    static QString suggestedFile(const std::string& fileName, const QString& folder);
    // The user's documents folder, or the home folder where there is none.
    static QString documentsFolder();

private:
    std::unique_ptr<FocusBeforeClick> focus_;
};

}  // namespace kavro
