/*
 * Moves the schema to version 7. It adds requisites and payment terms to suppliers and a due date
 * to documents, creates the supplier payments table with indexes, and back-fills due dates on
 * older supplier receipts.
 */
#include "data/db/migrations/m007_suppliers_and_payables.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Column name and SQL definition pairs for suppliers. All but contract_date are NOT NULL with a
// default, so existing rows get '' or 0, while contract_date stays NULL.
const char* const kSupplierColumns[][2] = {
    {"full_name", "TEXT NOT NULL DEFAULT ''"},
    {"inn", "TEXT NOT NULL DEFAULT ''"},
    {"kpp", "TEXT NOT NULL DEFAULT ''"},
    {"ogrn", "TEXT NOT NULL DEFAULT ''"},
    {"legal_address", "TEXT NOT NULL DEFAULT ''"},
    {"actual_address", "TEXT NOT NULL DEFAULT ''"},
    {"bank_name", "TEXT NOT NULL DEFAULT ''"},
    {"bank_bik", "TEXT NOT NULL DEFAULT ''"},
    {"bank_account", "TEXT NOT NULL DEFAULT ''"},
    {"correspondent_account", "TEXT NOT NULL DEFAULT ''"},
    {"contact_person", "TEXT NOT NULL DEFAULT ''"},
    {"email", "TEXT NOT NULL DEFAULT ''"},
    {"contract_number", "TEXT NOT NULL DEFAULT ''"},
    {"contract_date", "TEXT"},
    {"payment_days", "INTEGER NOT NULL DEFAULT 0"},
    {"credit_limit_minor", "INTEGER NOT NULL DEFAULT 0"},
};

}  // namespace

std::string M007SuppliersAndPayables::fingerprint() const {
    return fingerprintOf("m007:supplier_requisites+supplier_payments+payment_terms");
}

void M007SuppliersAndPayables::up(SqliteConnection& db) const {
    // Columns are added in table order, one call per pair, sixteen in all.
    for (const auto& [column, definition] : kSupplierColumns) addColumnIfMissing(db, "suppliers", column, definition);
    // due_date is added here and filled below. COALESCE takes the first non-null of due_date,
    // document_date and created_at, so a receipt with no document_date falls due on its
    // created_at.
    addColumnIfMissing(db, "documents", "due_date", "TEXT");

    // amount_minor has no default, so each insert must give it. kind defaults to 'payment' and
    // method to 'bank', and a supplier with payments cannot be deleted.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS supplier_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    supplier_id INTEGER NOT NULL REFERENCES suppliers(id) ON DELETE RESTRICT,
    document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    kind TEXT NOT NULL DEFAULT 'payment',
    amount_minor INTEGER NOT NULL,
    method TEXT NOT NULL DEFAULT 'bank',
    note TEXT NOT NULL DEFAULT '',
    employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,
    paid_at TEXT NOT NULL DEFAULT (datetime('now')),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL
))sql");
    db.exec("CREATE INDEX IF NOT EXISTS idx_supplier_payments_supplier ON supplier_payments(supplier_id, paid_at)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_documents_supplier ON documents(supplier_id, created_at)");

    // Older receipts from a supplier fall due on their own date.
    db.exec(
        "UPDATE documents SET due_date = COALESCE(due_date, document_date, created_at) "
        "WHERE type = 'receipt' AND supplier_id IS NOT NULL");
}

}  // namespace kavro
