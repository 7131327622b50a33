/*
 * Builds the shop of the header through the repository's own services. The constructor finds the
 * first administrator, adds two products, opens that administrator's shift, records three sales
 * through sell and returns the last one, in that order, since the sales need the open shift. Each
 * sale reads its products back from the database and totals them in minor units. addPlainSales
 * instead writes many identical rows straight into the sales table with one recursive SQL
 * statement.
 */
#include "report_shop.h"

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/cart_item.h"
#include "domain/stock/product_input.h"

namespace kavro::test {

namespace {

// Takes the lowest id among employees with the 'admin' role, so the fixture always acts as the
// same administrator.
std::int64_t adminOf(KavroRepository& repository) {
    return repository.database().db().scalar("SELECT id FROM employees WHERE role = 'admin' ORDER BY id").integer();
}

// Prices are given in whole roubles and stored in minor units: a price of 200 becomes
// Money::fromMinor(20000), and a cost of 90 becomes 9000.
std::int64_t addProduct(KavroRepository& repository, const char* name, int price, int cost, double stock,
                        double minStock) {
    ProductInput input;
    input.name = name;
    input.unit = "шт";
    input.price = Money::fromMinor(price * 100);
    input.cost = Money::fromMinor(cost * 100);
    input.openingStock = stock;
    input.minStock = minStock;
    return repository.products().saveProduct(input).id();
}

}  // namespace

ReportShop::ReportShop(KavroRepository& repository) : adminId(adminOf(repository)) {
    coffeeId = addProduct(repository, "Кофе молотый", 200, 100, 10, 0);
    teaId = addProduct(repository, "Чай чёрный", 150, 90, 3, 5);
    repository.shifts().openShift(adminId);
    sales.push_back(sell(repository, {{coffeeId, 2}}, true));
    sales.push_back(sell(repository, {{teaId, 1}, {coffeeId, 1}}, false));
    sales.push_back(sell(repository, {{coffeeId, 1}}, true));
    // The returned sale is the last one pushed, the 200,00 cash sale of one coffee; it is returned
    // whole by the administrator.
    repository.returns().returnSale(sales.back().id(), adminId);
}

Sale ReportShop::sell(KavroRepository& repository, const std::vector<std::pair<std::int64_t, double>>& lines,
                      bool cash) const {
    std::vector<CartItem> items;
    Money total;
    for (const auto& [id, qty] : lines) {
        // Each product is read back from the database rather than kept from addProduct, so the
        // cart line sees its current row; the dereference expects the id to exist.
        Product product =
            Product::fromMap(*repository.database().db().queryOne("SELECT * FROM products WHERE id = ?", {id}));
        items.emplace_back(std::move(product), qty);
        total += items.back().totalMoney();
    }
    // The whole total goes into one payment and zero into the other: the card sale of tea and
    // coffee gives 150,00 + 200,00 = 350,00 cashless and zero cash.
    return repository.sales().createSale(cash ? total : Money::zero, cash ? Money::zero : total, Money::zero, "",
                                         adminId, items);
}

std::int64_t addPlainSales(KavroRepository& repository, int count) {
    const std::int64_t admin = adminOf(repository);
    repository.shifts().openShift(admin);
    // The recursive CTE numbers rows 1..count, and each row is dated (count - n) minutes ago: with
    // count 3 the sales fall 2, 1 and 0 minutes back. Each row is 1000 minor (10,00) paid in cash
    // at a cost of 600.
    repository.database().db().execute(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?) "
        "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, cash_minor, cashless_minor, "
        "employee_id, created_at) "
        "SELECT 1000, 600, 'cash', 1000, 1000, 0, ?, datetime('now', '-' || (? - n) || ' minutes') FROM s",
        {count, admin, count});
    return admin;
}

}  // namespace kavro::test
