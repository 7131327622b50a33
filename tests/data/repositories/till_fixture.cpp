/*
 * Builds the shop the till tests share: a database in a temporary directory, a repository over it,
 * a cashier, coffee and tea with opening stock plus one extra coffee batch, and an open shift. The
 * helpers then write rows straight to the database or go through the repositories as the app does.
 * SetUp must run first: every helper reaches the database through the pointers it fills.
 */
#include "data/repositories/till_fixture.h"

#include "data/audit/audit_service.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/stock/costing_service.h"
#include "domain/stock/product_input.h"

namespace kavro::test {

// The repository needs the open database, and the shift needs the cashier's id, so these steps
// keep this order.
void TillFixture::SetUp() {
    database_ = DatabaseService::open(dir_.path().string());
    repo_ = std::make_unique<KavroRepository>(*database_);
    cashierId = addCashier("Анна Кассирова");

    ProductInput coffee;
    coffee.name = "Кофе молотый";
    coffee.price = rub(200);
    coffee.cost = rub(100);
    coffee.openingStock = 2;
    coffeeId = repo().products().saveProduct(coffee).id();
    // Saved after the opening stock of 2 at 100,00 ₽, so it is the second coffee batch, giving the
    // 118,00 ₽ average the header states.
    receiveBatch(coffeeId, 3, rub(130));

    ProductInput tea;
    tea.name = "Чай чёрный";
    tea.price = rub(150);
    tea.cost = rub(90);
    tea.minPrice = rub(120);
    tea.openingStock = 10;
    teaId = repo().products().saveProduct(tea).id();

    // openShift returns the shift row, and its id column is kept.
    shiftId = repo().shifts().openShift(cashierId)["id"].integer();
}

std::int64_t TillFixture::addCashier(const std::string& name) {
    // The stored "hash" only has to be unique among active employees; nobody logs in with it.
    db().execute("INSERT INTO employees (name, pin, role, permissions) VALUES (?, ?, 'cashier', 'sell')",
                 {name, "no-pin:" + name});
    // Read straight after the insert, since it reports the connection's latest inserted row.
    const std::int64_t id = db().lastInsertRowid();
    repo().audit().setActor(id, name);
    return id;
}

// The costing service only records the batch. The product's stock and its stock_movements row are
// written here by hand so the three stay in step.
void TillFixture::receiveBatch(std::int64_t productId, double qty, Money unitCost) {
    repo().costing().receive(unitCost, productId, qty, "Поставка");
    db().execute("UPDATE products SET stock = stock + ? WHERE id = ?", {qty, productId});
    db().execute(
        "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type) "
        "VALUES (?, (SELECT name FROM products WHERE id = ?), 'in', ?, 'Поступление', 'document')",
        {productId, productId, qty});
}

Product TillFixture::product(std::int64_t id) {
    // Reads the current row each time, so a cart built later sees any price or stock change.
    return Product::fromMap(*db().queryOne("SELECT * FROM products WHERE id = ?", {id}));
}

std::vector<CartItem> TillFixture::cart(const std::vector<std::pair<std::int64_t, double>>& lines) {
    std::vector<CartItem> items;
    for (const auto& [id, qty] : lines) items.emplace_back(product(id), qty);
    return items;
}

// The amount passed first is the cart total less the discount. A reason is sent only when a
// discount is given.
Sale TillFixture::sellForCash(const std::vector<std::pair<std::int64_t, double>>& lines, Money discount) {
    const std::vector<CartItem> items = cart(lines);
    Money total;
    for (const CartItem& item : items) total += item.totalMoney();
    return repo().sales().createSale(total - discount, Money::zero, discount, discount == Money::zero ? "" : "Акция",
                                     cashierId, items);
}

std::int64_t TillFixture::count(const std::string& sql, const std::vector<SqlValue>& params) {
    // A NULL or non-integer result reads as 0. The typed-dates SetUp relies on this when it reads
    // an id through this helper.
    return db().scalar(sql, params).toInt().value_or(0);
}

std::vector<SqlRow> TillFixture::rows(const std::string& sql, const std::vector<SqlValue>& params) {
    return db().query(sql, params);
}

}  // namespace kavro::test
