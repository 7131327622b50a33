#pragma once

#include <QWidget>
#include <cstdint>

#include "ui/features/pos/scan_burst.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace kavro {

class CartItem;

// One line of the till's receipt: the name, the price × quantity, and minus and plus buttons
// around the quantity, which is a field: a weight is typed there, and Enter or leaving the field
// asks for it, Escape takes it back. The field takes whatever is typed, and the cart reads or
// refuses it whole; a scanner's code typed there is no quantity and is handed on. The panel
// reuses the line for whichever cart line sits in its place.
class CartLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit CartLineWidget(QWidget* parent = nullptr);

    void display(const CartItem& item);
    // The height of a line whose name takes `nameLines` lines, in the style of `within`: the
    // measure of the room kept for the cart.
    static int lineHeight(QWidget& within, int nameLines);
    std::int64_t productId() const { return productId_; }

signals:
    // The quantity the cashier asked for by minus or plus, or the text typed into the field in
    // place of what it showed; whatever comes of it, the panel shows the cart's quantity again.
    void quantityRequested(std::int64_t productId, double quantity);
    void quantityTyped(std::int64_t productId, const QString& text);
    // Enter or Escape in the field: the cashier is done with it, whatever came of it.
    void done();
    // A scanner typed its code into the field; the field holds what it held before.
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The typed text, when it differs from what the field showed; an empty field asks for nothing.
    void takeTyped();

    QLabel* name_;
    QLabel* priceTimesQuantity_;
    QLineEdit* quantity_;
    QToolButton* minus_;
    QToolButton* plus_;
    std::int64_t productId_ = 0;
    double current_ = 0;
    ScanBurst scan_;
};

}  // namespace kavro
