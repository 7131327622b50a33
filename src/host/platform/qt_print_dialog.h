#pragma once

#include "data/services/printing/print_dialog.h"

namespace kavro {

// The toolkit's modal print dialog (QPrintDialog) over the application's active window.
class QtPrintDialog : public PrintDialog {
public:
    std::optional<PrintChoice> choose(const std::string& jobName, const PrintPageFormat& offered) override;
};

}  // namespace kavro
