/*
 * Reads one expenses row into an immutable Expense, the category's name joined in by the query.
 */
#include "domain/models/expense.h"

#include "domain/models/row_fields.h"

namespace kavro {

Expense Expense::fromMap(const SqlRow& row) {
    const RowFields f(row);
    // The designated initializers must keep the declaration order of Expense::Fields or the code
    // does not compile.
    return Expense({
        .id = f.id(),
        .categoryName = f.text("category_name"),
        .amountMoney = f.money("amount"),
        .spentAt = f.instantOrNow("spent_at"),
        .counterparty = f.text("counterparty"),
        .documentNumber = f.text("document_number"),
        .attachmentPath = f.text("attachment_path"),
        .note = f.text("note"),
    });
}

}  // namespace kavro
