/*
 * Turns a sale into a goods receipt and either prints it through the printing service or returns
 * its PDF. Both paths build the PDF the same way, loading both fonts anew for every build.
 */
#include "data/services/printing/receipt_service.h"

#include <map>

#include "data/services/printing/goods_receipt.h"
#include "data/services/printing/pdf/pdf_fonts.h"
#include "data/services/printing/printing_service.h"
#include "domain/models/sale_details.h"

namespace kavro {

namespace {

// The fonts live only for this build and are unregistered once the PDF bytes are returned. A
// missing Cyrillic font raises before any layout.
std::string buildPdf(const PrintingService& printing, const GoodsReceipt& receipt, const PrintPageFormat& format) {
    const PrintFont regular = printing.font(false);
    const PrintFont bold = printing.font(true);
    return receipt.pdf(format, {regular, bold});
}

}  // namespace

void ReceiptService::printReceipt(const SaleDetails& details) {
    const GoodsReceipt receipt(details);
    const auto direct = details.settings.find("receipt_direct_print");
    // Only a receipt_direct_print value of exactly "1" asks for a direct job. The lambda captures
    // the receipt by reference, which holds because printDocument returns before printReceipt
    // does.
    printing_.printDocument(
        GoodsReceipt::offeredFormat(details.settings), {GoodsReceipt::jobName, receipt.documentName()},
        [this, &receipt](const PrintPageFormat& format) { return buildPdf(printing_, receipt, format); },
        details.settings, direct != details.settings.end() && direct->second == "1", true);
}

std::string ReceiptService::buildReceipt(const SaleDetails& details, const PrintPageFormat& format) const {
    return buildPdf(printing_, GoodsReceipt(details), format);
}

}  // namespace kavro
