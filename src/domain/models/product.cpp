/*
 * Maps one products row onto an immutable Product, one column per field.
 */
#include "domain/models/product.h"

#include "domain/models/row_fields.h"

namespace kavro {

Product Product::fromMap(const SqlRow& row) {
    const RowFields f(row);
    // The designated initializers must follow the declaration order of Product::Fields, so a new
    // column goes in at its field's place; unit alone gets a default of "шт" here.
    return Product({
        .id = f.id(),
        .name = f.text("name"),
        .barcode = f.text("barcode"),
        .sku = f.text("sku"),
        .category = f.text("category"),
        .unit = f.text("unit", "шт"),
        .priceMoney = f.money("price"),
        .costMoney = f.money("cost"),
        .stock = f.number("stock"),
        .minStock = f.number("min_stock"),
        .archived = f.flag("archived"),
        .wholesalePriceMoney = f.money("wholesale_price"),
        .minPriceMoney = f.money("min_price"),
        .maxStock = f.number("max_stock"),
        .manufacturer = f.text("manufacturer"),
        .country = f.text("country"),
        .storagePlace = f.text("storage_place"),
    });
}

}  // namespace kavro
