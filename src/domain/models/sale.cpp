/*
 * Builds an immutable Sale from one sales row through RowFields: each amount prefers its _minor
 * kopeck column, and returned_at stays empty when NULL or unreadable, which marks the receipt as
 * not returned.
 */
#include "domain/models/sale.h"

#include "domain/models/row_fields.h"

namespace kavro {

Sale Sale::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Sale({
        .id = f.id(),
        .totalMoney = f.money("total"),
        .costTotalMoney = f.money("cost_total"),
        .paymentMethod = f.text("payment_method", "cash"),
        .changeDueMoney = f.money("change_due"),
        .createdAt = f.instantOrNow("created_at"),
        .returnedAt = f.instant("returned_at"),
    });
}

}  // namespace kavro
