/*
 * Builds the February 2024 shop month that the header describes. SetUp first runs the parent till
 * setup and creates the products and a second cashier. It then performs each sale, return, expense
 * and document through the repositories, and rewrites that row's created_at by hand straight
 * after. The dating helpers must follow their operation at once: they find rows by id, by ref_type
 * and ref_id, or as the newest row by MAX(id), and a later insert would change what they find.
 */
#include "data/repositories/report_month_fixture.h"

#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "domain/stock/product_input.h"

namespace kavro::test {

// The year is fixed at 2024, so a month and a day place an event. localInstant reads them as local
// wall-clock time, and minute defaults to 0 in the header.
Instant ReportMonthFixture::at(int month, int day, int hour, int minute) {
    return localInstant(2024, month, day, hour, minute);
}

// Moves the sale row and its cash_movements rows (ref_type 'sale') to the same moment, so
// sales-based and cash-based reports agree on the day. If the sale has no cash row, the second
// update simply matches nothing.
void ReportMonthFixture::dateSale(std::int64_t saleId, Instant when) {
    db().execute("UPDATE sales SET created_at = ? WHERE id = ?", {Period::formatForSql(when), saleId});
    dateCash("sale", saleId, when);
}

void ReportMonthFixture::dateReturn(std::int64_t returnId, Instant when) {
    db().execute("UPDATE sale_returns SET created_at = ? WHERE id = ?", {Period::formatForSql(when), returnId});
    dateCash("return", returnId, when);
}

// Updates every cash row that carries this ref_type and ref_id. Expenses have no dating helper of
// their own, so SetUp calls this directly with 'expense'.
void ReportMonthFixture::dateCash(const std::string& refType, std::int64_t refId, Instant when) {
    db().execute("UPDATE cash_movements SET created_at = ? WHERE ref_type = ? AND ref_id = ?",
                 {Period::formatForSql(when), refType, refId});
}

// Creates the product through the products repository, filling only name, price, cost and opening
// stock, and returns the new id.
std::int64_t ReportMonthFixture::addProduct(const std::string& name, Money price, Money cost, double stock) {
    ProductInput input;
    input.name = name;
    input.price = price;
    input.cost = cost;
    input.openingStock = stock;
    return repo().products().saveProduct(input).id();
}

// Writes the document row straight into the table, with no lines. The total is stored in minor
// units, and the id comes from the last insert, so no other insert may run in between.
std::int64_t ReportMonthFixture::insertDocument(const std::string& type, const std::string& status, Money total,
                                                Instant createdAt, const std::string& note, SqlValue supplierId) {
    db().execute(
        "INSERT INTO documents (type, status, total_minor, created_at, note, supplier_id) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {type, status, total.minor(), Period::formatForSql(createdAt), note, supplierId});
    return db().lastInsertRowid();
}

// Every line points at cocoa under a fixed name. The tests count cocoa in pieces, so lines of -3
// and 2 show as 5 pieces.
void ReportMonthFixture::insertDocumentLine(std::int64_t documentId, double qty) {
    db().execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, 'Какао', ?)",
                 {documentId, cocoaId, qty});
}

// Returns an expense category's id by its code. count is used here, as elsewhere in these tests,
// to read back a single selected id.
std::int64_t ReportMonthFixture::category(const std::string& code) {
    return count("SELECT id FROM expense_categories WHERE code = ?", {code});
}

// The parent setup must run first, because cashierId and teaId used below come from it.
void ReportMonthFixture::SetUp() {
    TillFixture::SetUp();
    cocoaId = addProduct("Какао", rub(200), rub(118), 10);
    honeyId = addProduct("Мёд", rub(100), rub(60), 10);
    sugarId = addProduct("Сахар", rub(50), rub(30), 10);
    saltId = addProduct("Соль", rub(40), rub(20), 5);
    pepperId = addProduct("Перец", rub(30), rub(15), 5);
    vanillaId = addProduct("Ваниль", rub(80), rub(50), 3);
    // With these thresholds, the tests expect exactly two products in the low-stock list.
    db().execute("UPDATE products SET min_stock = 10 WHERE id = ?", {teaId});
    db().execute("UPDATE products SET min_stock = 5 WHERE id = ?", {pepperId});
    borisId = addCashier("Борис Продавцов");
    // Boris gets his own open shift so S3 can be recorded under him. The audit actor set next
    // names Anna for the operations that follow.
    repo().shifts().openShift(borisId);
    repo().audit().setActor(cashierId, "Анна Кассирова");

    repo().shifts().moveCash(rub(2000), cashierId, "Размен", "deposit");
    // The deposit's cash row is found as the newest one. This must run before any other cash row
    // is written.
    db().execute("UPDATE cash_movements SET created_at = ? WHERE id = (SELECT MAX(id) FROM cash_movements)",
                 {Period::formatForSql(at(2, 1, 9))});

    SalesRepository& sales = repo().sales();
    // S1 has 800,00 of goods less the 80,00 discount, paid in cash: 720,00.
    s1 = sellForCash({{cocoaId, 3}, {honeyId, 2}}, rub(80)).id();
    dateSale(s1, at(2, 3, 11));
    // The return needs the sale_items id of S1's honey line, not the product id.
    const std::int64_t honeyLine =
        count("SELECT id FROM sale_items WHERE sale_id = ? AND product_id = ?", {s1, honeyId});
    dateReturn(repo().returns().returnSaleItems(cashierId, {{.quantity = 1, .saleItemId = honeyLine}}, s1),
               at(2, 4, 10));

    ExpensesRepository& expenses = repo().expenses();
    // Rent is paid by card, so no dateCash call follows it.
    expenses.addExpense(rub(200), category("rent"), "ИП Арендодатель", "А-12", cashierId, "Февраль", "card",
                        at(2, 5, 12));
    // The amounts follow the header's split: S2 puts 600,00 in the second (card) amount and
    // nothing in the first (cash).
    s2 = sales.createSale(Money::zero, rub(600), Money::zero, "", cashierId, cart({{cocoaId, 2}, {sugarId, 4}})).id();
    dateSale(s2, at(2, 10, 15));
    const std::int64_t utilities =
        expenses.addExpense(rub(100), category("utilities"), "", "", cashierId, "Свет", "cash", at(2, 12, 12));
    dateCash("expense", utilities, at(2, 12, 12));
    // The expense is dated before it is deleted. The tests expect its -150,00 cash row to stay in
    // the journal after the deletion.
    deletedExpenseId =
        expenses.addExpense(rub(150), category("other"), "", "", cashierId, "Ошибка", "cash", at(2, 13, 12));
    dateCash("expense", deletedExpenseId, at(2, 13, 12));
    expenses.deleteExpense(deletedExpenseId, "Записан дважды");

    s3 = sales.createSale(rub(200), Money::zero, Money::zero, "", borisId, cart({{cocoaId, 1}})).id();
    dateSale(s3, at(2, 14, 12));
    repo().returns().returnSale(s3, cashierId);
    // returnSale's id is not taken here, so the newest sale_returns row is assumed to be this
    // return.
    dateReturn(count("SELECT MAX(id) FROM sale_returns"), at(2, 15, 10));

    s4 = sales.createSale(rub(150), rub(250), Money::zero, "", cashierId, cart({{cocoaId, 1}, {honeyId, 2}})).id();
    dateSale(s4, at(2, 20, 18));

    // Three documents go straight into the table: a posted write-off with a note, a cancelled
    // write-off and a posted receipt, none with a supplier or lines.
    insertDocument("writeoff", "posted", rub(50), at(2, 25, 10), "Бой");
    insertDocument("writeoff", "cancelled", rub(30), at(2, 26, 10));
    insertDocument("receipt", "posted", rub(1000), at(2, 26, 11));

    // Outside the month, for the slow movers: 61 and 59 days before now, and a returned sale.
    dateSale(sellForCash({{saltId, 1}}).id(), kMonthNow - 61 * 86400);
    // 86400 seconds per day makes this exactly 59 days before kMonthNow, counted from the fixed
    // clock rather than from a calendar date.
    dateSale(sellForCash({{pepperId, 1}}).id(), kMonthNow - 59 * 86400);
    const std::int64_t vanillaSale = sellForCash({{vanillaId, 1}}).id();
    // Dated 2 March and returned an hour later, so neither the sale nor its return falls inside
    // February.
    dateSale(vanillaSale, at(3, 2, 12));
    repo().returns().returnSale(vanillaSale, cashierId);
    dateReturn(count("SELECT MAX(id) FROM sale_returns"), at(3, 2, 13));
}

}  // namespace kavro::test
