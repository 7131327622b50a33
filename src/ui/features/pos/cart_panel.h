#pragma once

#include <QFrame>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavro {

class CartLineWidget;
class CartLinesArea;
class PosViewModel;
class SessionViewModel;

// The till's receipt card: its lines with minus and plus, "Очистить", the total and the pay
// button, which is live only with lines in the cart and the shift open. It follows both view
// models and keeps its line widgets, so the focus stays where the cashier left it.
class CartPanel : public QFrame {
    Q_OBJECT
public:
    CartPanel(PosViewModel& pos, SessionViewModel& session, QWidget* parent = nullptr);
    ~CartPanel() override;

    QPushButton& payButton() { return *pay_; }
    // What the panel shows in place of lines while the cart is empty.
    QWidget& emptyView() { return *empty_; }
    // The width the panel asks for beside the goods (none: as its content needs). It is only a
    // wish: a narrower window may squeeze it, so the panel never holds the window wide.
    void setPreferredWidth(int width);
    QSize sizeHint() const override;

signals:
    void checkoutRequested();
    // "Очистить", plus or minus was pressed, a quantity typed or a quantity's field left with
    // Enter or Escape, whatever came of it.
    void acted();
    // A scanner typed a code into a line's quantity.
    void scanned(const QString& code);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Asks the cart for a change a line wants; a refusal is shown and the lines show the cart again.
    void changeLine(const std::function<void()>& change);

    PosViewModel& pos_;
    SessionViewModel& session_;
    QPushButton* clear_;
    QWidget* linesHolder_;
    CartLinesArea* scroll_;
    QVBoxLayout* lines_;
    std::vector<CartLineWidget*> lineWidgets_;
    std::vector<QWidget*> dividers_;
    QWidget* empty_;
    QLabel* total_;
    QPushButton* pay_;
    int preferredWidth_ = 0;
};

}  // namespace kavro
