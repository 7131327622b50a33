#pragma once

#include <QDialog>

namespace kavro {

class Sale;

// The question before a sale is returned whole: what goes back to stock and, for a cash sale,
// what the drawer pays out.
class ReturnSaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReturnSaleDialog(const Sale& sale, QWidget* parent = nullptr);

    QString text() const { return text_; }

private:
    QString text_;
};

}  // namespace kavro
