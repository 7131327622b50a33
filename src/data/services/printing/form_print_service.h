#pragma once

#include <map>
#include <string>

#include "core/money/money.h"
#include "data/services/printing/print_page_format.h"

namespace kavro {

class PrintableForm;
class PrintingService;

// Draws any printable form as a multi-page A4 PDF in the one layout of a Russian primary
// document and prints it through the print dialog.
class FormPrintService {
public:
    explicit FormPrintService(PrintingService& printing) : printing_(printing) {}

    // Always through the print dialog; the job is named after the title and the number
    // ("Товарная накладная №17"), a kept file after the document. A cancelled dialog prints
    // nothing and is no error.
    void printForm(const PrintableForm& form, const std::map<std::string, std::string>& settings);
    // The form's PDF for the page format handed back: the table's header row on every page,
    // "лист N из M" in every footer, a continuation header from the second page on.
    std::string build(const PrintableForm& form, const PrintPageFormat& format) const;
    // The amount in Russian words, as the forms spell their totals.
    static std::string moneyInWords(Money amount);

private:
    PrintingService& printing_;
};

}  // namespace kavro
