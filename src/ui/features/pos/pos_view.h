#pragma once

#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace kavro {

class CartPanel;
class PageHeader;
class PosViewModel;
class Product;
class ProductPicker;
class ReceiptService;
class Sale;
class ServiceRegistry;
class SessionViewModel;

// The page "Касса": the scanner's field and the goods grid, the receipt being rung up, the shift
// and cash actions, and payment through the checkout and receipt dialogs. Goods and cart panels
// stand side by side from 920 pixels of width, one above the other below that.
class PosView : public QWidget {
    Q_OBJECT
public:
    explicit PosView(ServiceRegistry& registry, QWidget* parent = nullptr);

    static constexpr int sideBySideWidth = 920;
    static constexpr int wideWidth = 1100;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshHeader();
    void sessionChanged();
    void addProduct(const Product& product);
    void submitSearch(const QString& text);
    // A code scanned while the focus was elsewhere on the page, as if scanned into the search.
    void takeScan(const QString& code);
    // After Enter: the one product found goes into the cart; none is refused.
    void takeSearchResult();
    void showAllGoods();
    void toggleShift();
    void checkout();
    void showReceipt(const Sale& sale);
    void openCashDialog();
    void layOut();

    ReceiptService& receipts_;
    SessionViewModel& session_;
    PosViewModel& pos_;
    PageHeader* header_;
    QPushButton* cash_;
    QPushButton* shift_;
    ProductPicker* picker_;
    CartPanel* cart_;
    QBoxLayout* body_;
};

}  // namespace kavro
