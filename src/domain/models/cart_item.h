#pragma once

#include <utility>

#include "core/money/money.h"
#include "domain/models/product.h"

namespace kavro {

// One line of the sale being rung up at the till: a product as loaded and its quantity; never
// stored, and replaced rather than changed.
class CartItem {
public:
    CartItem(Product product, double quantity) : product_(std::move(product)), quantity_(quantity) {}

    const Product& product() const { return product_; }
    double quantity() const { return quantity_; }

    CartItem copyWith(double quantity) const { return CartItem(product_, quantity); }

    // The price times the quantity, rounded half-up to kopecks.
    Money grossMoney() const { return product_.priceMoney().multiply(quantity_); }
    // The cart gives no line discounts; a receipt discount is spread when the sale is written.
    Money totalMoney() const { return grossMoney(); }

private:
    Product product_;
    double quantity_;
};

}  // namespace kavro
