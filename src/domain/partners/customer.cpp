/*
 * Builds a Customer from a customers row. discount_percent reads as a double, with 0 for
 * unreadable text, and credit_limit prefers credit_limit_minor, which allowsCredit then compares
 * with zero.
 */
#include "domain/partners/customer.h"

#include "domain/models/row_fields.h"

namespace kavro {

Customer Customer::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Customer({
        .id = f.id(),
        .name = f.text("name"),
        .phone = f.text("phone"),
        .inn = f.text("inn"),
        .address = f.text("address"),
        .discountPercent = f.number("discount_percent"),
        .creditLimitMoney = f.money("credit_limit"),
        .note = f.text("note"),
    });
}

}  // namespace kavro
