#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QLineEdit;
class QRegularExpressionValidator;
class QToolButton;

namespace kavro {

class CartItem;

// One line of the till's receipt: the name, the price × quantity, and minus and plus buttons
// around the quantity, which is a field: a weight is typed there, and Enter or leaving the field
// asks for it. A good counted in pieces takes only whole numbers there. The panel reuses the line
// for whichever cart line sits in its place.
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
    // The quantity the cashier asked for by minus, plus or typing; whatever comes of it, the
    // panel shows the cart's quantity again.
    void quantityRequested(std::int64_t productId, double quantity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The typed quantity, when it differs from the cart's; an empty field asks for nothing.
    void takeTyped();

    QLabel* name_;
    QLabel* priceTimesQuantity_;
    QLineEdit* quantity_;
    QRegularExpressionValidator* typing_;
    QToolButton* minus_;
    QToolButton* plus_;
    std::int64_t productId_ = 0;
    double current_ = 0;
};

}  // namespace kavro
