/*
 * Builds a Supplier from one suppliers row and hands that same row to SupplierRequisites::fromMap,
 * so the query must select both sets of columns.
 */
#include "domain/models/supplier.h"

#include "domain/models/row_fields.h"

namespace kavro {

Supplier Supplier::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Supplier({
        .id = f.id(),
        .name = f.text("name"),
        .phone = f.text("phone"),
        .note = f.text("note"),
        .requisites = SupplierRequisites::fromMap(row),
    });
}

}  // namespace kavro
