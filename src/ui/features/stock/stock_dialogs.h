#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

namespace kavro {

class StockViewModel;

// The batches of one product, oldest first, with what is left of each and its value.
class BatchesDialog : public QDialog {
    Q_OBJECT
public:
    BatchesDialog(StockViewModel& stock, std::int64_t productId, const QString& name, const std::string& unit,
                  QWidget* parent);
};

// The products sharing the barcode named in an integrity issue's details, archived ones last.
class DuplicateBarcodeDialog : public QDialog {
    Q_OBJECT
public:
    DuplicateBarcodeDialog(StockViewModel& stock, const QString& details, QWidget* parent);

    // The run of non-blank characters after "Штрихкод " in the details; empty without one.
    static QString barcodeIn(const QString& details);
};

}  // namespace kavro
