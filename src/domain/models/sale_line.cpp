/*
 * Builds a SaleLine from one sale_items row: the quantities go through number, so an unreadable
 * qty or returned_qty becomes 0, and a NULL product_id stays empty instead of failing.
 */
#include "domain/models/sale_line.h"

#include "domain/models/row_fields.h"

namespace kavro {

SaleLine SaleLine::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return SaleLine({
        .id = f.id(),
        .productId = f.optionalInteger("product_id"),
        .name = f.text("name"),
        .quantity = f.number("qty"),
        .returnedQuantity = f.number("returned_qty"),
        .priceMoney = f.money("price"),
        .costMoney = f.money("cost"),
        .discountMoney = f.money("discount"),
    });
}

}  // namespace kavro
