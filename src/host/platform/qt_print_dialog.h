#pragma once

#include <QString>

#include "data/services/printing/print_dialog.h"

namespace kavro {

// The toolkit's modal print dialog (QPrintDialog) over the application's active window, and its
// save dialog for a PDF file when there is no printer.
class QtPrintDialog : public PrintDialog {
public:
    std::optional<PrintChoice> choose(const std::string& jobName, const PrintPageFormat& offered) override;
    std::optional<std::string> choosePdfFile(const std::string& jobName) override;

    // The file offered first: the job's name as a file name in the documents folder.
    static QString suggestedFile(const std::string& jobName, const QString& folder);
};

}  // namespace kavro
