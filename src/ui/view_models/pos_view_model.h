#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "data/repositories/products/product_page.h"
#include "domain/models/cart_item.h"
#include "domain/models/employee.h"
#include "domain/models/product.h"
#include "domain/models/sale.h"
#include "domain/models/sale_details.h"
#include "ui/view_models/paged_products.h"

namespace kavro {

class InventoryViewModel;
class KavroRepository;
class SearchIndexProgress;

// The sale being rung up at the till and the till's operations: finding goods, the cart within
// the stock on hand, completing the sale and moving cash in and out of the drawer. It is the
// cart's only writer; the cart lives in memory and survives page changes and logins.
class PosViewModel : public QObject {
    Q_OBJECT
public:
    PosViewModel(KavroRepository& repository, InventoryViewModel& inventory, QObject* parent = nullptr);

    const std::vector<CartItem>& cart() const { return cart_; }
    Money totalMoney() const;
    double total() const { return totalMoney().toDouble(); }

    // Active goods whose name, barcode or SKU holds the text; every active product for none.
    std::vector<Product> searchProducts(const std::string& text) const;
    // The same listing a page at a time, read off the UI thread for the goods grid.
    void searchPage(const std::string& text, QObject* receiver, PageRead read);
    // The build of the search index these searches wait for: the goods page's one.
    SearchIndexProgress& searchIndex() const;

    // Whether the product is counted in whole pieces (шт, упак and the like); any other unit
    // (кг, л, м) is measured and sold in fractions.
    static bool countedInWholes(const Product& product);

    // Refuses ("В наличии только …") one more than the stock the product carries; a measured
    // good with less than one unit left comes in with all of it.
    void add(const Product& product);
    // The active product with the trimmed code, else "Товар не найден".
    void addByBarcode(const std::string& code);
    // Zero or less removes the line (its minus button at one); above the line's stock, or a
    // fraction of a good counted in whole pieces, is refused. The line keeps it to the thousandth.
    void setQuantity(std::int64_t productId, double quantity);
    // The quantity as the cashier typed it: zero or less is refused and the line kept, and so is
    // text that does not read as a number, for a good counted in whole pieces as a fraction is;
    // otherwise as setQuantity.
    void setTypedQuantity(std::int64_t productId, const std::string& text);
    void clear();

    // Writes the cart as a sale, empties it and reloads the inventory. A refusal keeps the cart.
    // The repository checks no rights, so a discount from an employee without the right to give
    // one is refused here.
    Sale checkout(Money cashReceived, Money cashless, Money discount, const std::string& discountReason,
                  const Employee& employee);

    // A finished sale with its lines and payments, for its receipt.
    SaleDetails saleDetails(std::int64_t saleId) const;

    // Today's cash by kind ("onHand" is the drawer), read afresh each time.
    std::map<std::string, Money> cash() const;
    // A "collection" or "deposit"; only an employee with the cash right may move cash.
    void moveCash(Money amount, const Employee& employee, const std::string& comment, const std::string& type);

signals:
    void changed();
    // A sale or a cash movement was written: the figures of the reports have changed.
    void recorded();

private:
    std::vector<CartItem>::iterator lineOf(std::int64_t productId);

    KavroRepository& repository_;
    InventoryViewModel& inventory_;
    std::vector<CartItem> cart_;
};

}  // namespace kavro
