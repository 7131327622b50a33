/*
 * Builds an expense category from a row's id and name columns.
 */
#include "domain/models/expense_category.h"

#include "domain/models/row_fields.h"

namespace kavro {

ExpenseCategory ExpenseCategory::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return ExpenseCategory(f.id(), f.text("name"));
}

}  // namespace kavro
