/*
 * Turns one documents row into a StockDocument. Text columns that are NULL or absent read as empty
 * strings, including supplier_name for a document without a supplier, and a missing or unreadable
 * created_at reads as the current time.
 */
#include "domain/models/stock_document.h"

#include "core/sql/sql_row.h"
#include "domain/models/row_fields.h"

namespace kavro {

StockDocument StockDocument::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return StockDocument({
        .id = f.id(),
        .type = f.text("type"),
        .note = f.text("note"),
        .totalMoney = f.money("total"),
        .createdAt = f.instantOrNow("created_at"),
        .supplierName = f.text("supplier_name"),
        .status = DocumentStatus::parse(row["status"]),
        .number = f.text("number"),
        .externalNumber = f.text("external_number"),
    });
}

}  // namespace kavro
