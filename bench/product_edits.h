/*
 * Turns a stored Product back into the ProductInput the product dialog returns, copying it field
 * by field with its id. The id makes the input an edit of that product, so a save replaces it
 * rather than adding one.
 */
#pragma once

#include "domain/models/product.h"
#include "domain/stock/product_input.h"

namespace kavro::bench {

// The card as the product dialog hands it back unchanged: an edit of `product`.
inline ProductInput editOf(const Product& product) {
    ProductInput input;
    input.id = product.id();
    input.name = product.name();
    input.barcode = product.barcode();
    input.sku = product.sku();
    input.category = product.category();
    input.unit = product.unit();
    // The four prices are read through the Money accessors, the types the input holds.
    input.price = product.priceMoney();
    input.cost = product.costMoney();
    input.wholesalePrice = product.wholesalePriceMoney();
    input.minPrice = product.minPriceMoney();
    input.minStock = product.minStock();
    input.maxStock = product.maxStock();
    input.manufacturer = product.manufacturer();
    input.country = product.country();
    input.storagePlace = product.storagePlace();
    return input;
}

}  // namespace kavro::bench
