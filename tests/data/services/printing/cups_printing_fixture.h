#pragma once

#include <string>

#include <gtest/gtest.h>

#include "data/repositories/till_fixture.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "data/services/printing/report_document_service.h"
#include "host/platform/cups_print_service.h"
#include "private_cups.h"
#include "recording_print_service.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"

namespace kavro::test {

// The program's printing on the real print system: a private CUPS scheduler, the CUPS print
// service and, where a person would answer the print dialog, a scripted answer.
struct CupsPrinting {
    QtApplicationScope qt;
    PrivateCups* cups = nullptr;
    ScriptedPrintDialog dialog;
    CupsPrintService system{dialog};
    PrintingService printing{system};
    ReceiptService receipts{printing};
    LabelPrintService labels{printing};
    FormPrintService forms{printing};
    ReportDocumentService reports{printing};
};

class CupsPrintingTest : public ::testing::Test, protected CupsPrinting {
protected:
    void SetUp() override {
        std::string whyNot;
        cups = PrivateCups::instance(whyNot);
        if (cups == nullptr) GTEST_SKIP() << "No private CUPS scheduler can run here: " << whyNot;
    }

    ScopedEnv tz_{"TZ", "Europe/Moscow"};
};

// The shop of the till fixture printing on the real print system: documents, sales and accounts
// come from its own database.
class CupsTillTest : public TillFixture, protected CupsPrinting {
protected:
    void SetUp() override {
        std::string whyNot;
        cups = PrivateCups::instance(whyNot);
        if (cups == nullptr) GTEST_SKIP() << "No private CUPS scheduler can run here: " << whyNot;
        TillFixture::SetUp();
    }
};

}  // namespace kavro::test
