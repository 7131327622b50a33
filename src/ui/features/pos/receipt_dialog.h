#pragma once

#include <QDialog>

#include "domain/models/sale.h"
#include "domain/models/sale_details.h"

namespace kavro {

class ReceiptService;

// Confirms a completed sale with its lines, total and change, and prints its goods receipt as
// often as asked; a failed print is shown and the dialog stays.
class ReceiptDialog : public QDialog {
    Q_OBJECT
public:
    ReceiptDialog(const Sale& sale, SaleDetails details, ReceiptService& receipts, QWidget* parent = nullptr);

private:
    void print();

    SaleDetails details_;
    ReceiptService& receipts_;
};

}  // namespace kavro
