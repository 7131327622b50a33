/*
 * Writes sales, returns, suppliers, receipts, supplier payments, stock batches, their consumption,
 * expenses and tax settings as raw rows, without the repositories' checks, so tests control each
 * input of a tax figure exactly. Each insert binds its values as parameters, and where the caller
 * needs the new row it returns lastInsertRowid. Times are stored as text through
 * Period::formatForSql. Sales and returns are tied to the fixture's cashier, sales also to its
 * shift, and batches and consumption always to its coffee product.
 */
#include "data/repositories/tax/tax_fixture.h"

namespace kavro::test {

// The sale is fully paid, with paid_minor equal to the total and the method stored as given.
std::int64_t TaxFixture::insertSale(Instant at, const std::string& method, Money total) {
    db().execute(
        "INSERT INTO sales (total_minor, payment_method, paid_minor, employee_id, shift_id, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {total.minor(), method, total.minor(), cashierId, shiftId, Period::formatForSql(at)});
    return db().lastInsertRowid();
}

// The number is stored as given; an empty one is how tests get a return without its own number.
std::int64_t TaxFixture::insertReturn(std::int64_t saleId, Instant at, Money total, const std::string& number) {
    db().execute(
        "INSERT INTO sale_returns (sale_id, number, total_minor, employee_id, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {saleId, number, total.minor(), cashierId, Period::formatForSql(at)});
    return db().lastInsertRowid();
}

std::int64_t TaxFixture::insertSupplier(const std::string& name) {
    db().execute("INSERT INTO suppliers (name) VALUES (?)", {name});
    return db().lastInsertRowid();
}

// The document date and creation time are the same instant; the status is written as given.
std::int64_t TaxFixture::insertReceipt(std::int64_t supplierId, Money total, Instant date, const std::string& status) {
    const std::string at = Period::formatForSql(date);
    db().execute(
        "INSERT INTO documents (type, total_minor, status, supplier_id, document_date, created_at) "
        "VALUES ('receipt', ?, ?, ?, ?, ?)",
        {total.minor(), status, supplierId, at, at});
    return db().lastInsertRowid();
}

// Only supplier, kind and amount are set, with a fixed note; paid_at, method and employee are left
// to the table's defaults.
void TaxFixture::insertPayment(std::int64_t supplierId, const std::string& kind, Money amount) {
    db().execute("INSERT INTO supplier_payments (supplier_id, kind, amount_minor, note) VALUES (?, ?, ?, 'тест')",
                 {supplierId, kind, amount.minor()});
}

// A full batch with 100 units taken in and 100 still left.
std::int64_t TaxFixture::insertBatch(std::optional<std::int64_t> documentId, Money unitCost) {
    db().execute(
        "INSERT INTO stock_batches (product_id, document_id, cost_minor, qty, qty_left) "
        "VALUES (?, ?, ?, 100, 100)",
        {coffeeId, documentId, unitCost.minor()});
    return db().lastInsertRowid();
}

// The recorded cost is the unit cost passed in, which need not match the batch's own cost.
void TaxFixture::insertConsumption(std::int64_t batchId, const std::string& refType, std::int64_t refId, double qty,
                                   Money unitCost, Instant at) {
    db().execute(
        "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {batchId, coffeeId, refType, refId, qty, unitCost.minor(), Period::formatForSql(at)});
}

void TaxFixture::insertExpense(Money amount, Instant at, const std::string& documentNumber,
                               const std::string& attachment) {
    // The category is looked up inside the insert by its code, so the fixture's data must hold a
    // rent category.
    db().execute(
        "INSERT INTO expenses (category_id, amount_minor, spent_at, document_number, attachment_path) "
        "VALUES ((SELECT id FROM expense_categories WHERE code = 'rent'), ?, ?, ?, ?)",
        {amount.minor(), Period::formatForSql(at), documentNumber, attachment});
}

void TaxFixture::setConfig(const std::string& code, const std::string& value, const std::string& validFrom,
                           const SqlValue& validTo) {
    db().execute("INSERT INTO tax_configs (code, value, valid_from, valid_to) VALUES (?, ?, ?, ?)",
                 {code, value, validFrom, validTo});
}

}  // namespace kavro::test
