#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QToolButton;

namespace kavro {

class CartItem;

// One line of the till's receipt: the name, the price × quantity, and minus and plus buttons
// around the quantity. The panel reuses it for whichever line sits in its place.
class CartLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit CartLineWidget(QWidget* parent = nullptr);

    void display(const CartItem& item);
    // The height of a line whose name takes one line, in the style of `within`: the measure of
    // the room kept for the cart.
    static int oneLineHeight(QWidget& within);
    std::int64_t productId() const { return productId_; }

signals:
    // The quantity the cashier asked for by minus or plus.
    void quantityRequested(std::int64_t productId, double quantity);

private:
    QLabel* name_;
    QLabel* priceTimesQuantity_;
    QLabel* quantity_;
    QToolButton* minus_;
    QToolButton* plus_;
    std::int64_t productId_ = 0;
    double current_ = 0;
};

}  // namespace kavro
