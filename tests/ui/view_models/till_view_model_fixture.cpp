/*
 * Builds the till fixture's shop for view-model tests: a Qt application, a background reads queue,
 * the inventory view model loaded once, and a POS view model made over that inventory. Helpers
 * read a product page the way screens do, build a cashier with chosen rights, and save products
 * with a derived cost.
 */
#include "till_view_model_fixture.h"

#include <optional>

#include "data/repositories/products/products_repository.h"
#include "domain/models/employee_permissions.h"
#include "domain/stock/product_input.h"
#include "support/qt/qt_application.h"

namespace kavro::test {

void TillViewModelFixture::SetUp() {
    ensureQtApplication();
    TillFixture::SetUp();
    reads = std::make_unique<BackgroundReads>(repo().database());
    inventory = std::make_unique<InventoryViewModel>(repo(), *reads);
    // The inventory load is drained before the POS model is made over it, so the till starts from
    // a finished load.
    inventory->load();
    reads->waitIdle();
    pos = std::make_unique<PosViewModel>(repo(), *inventory);
}

ProductPage TillViewModelFixture::readPage(bool archived, const std::string& text, std::int64_t offset, int limit) {
    // The receiver lives only for this call, which is why waitIdle runs before it goes out of
    // scope.
    QObject receiver;
    std::optional<ProductPage> read;
    inventory->readPage(&receiver, archived, text,
                        PageRead{.offset = offset, .limit = limit, .deliver = [&](ProductPage page) { read = page; }});
    reads->waitIdle();
    EXPECT_TRUE(read) << "the page did not arrive";
    // A page that never arrived is reported as a failure and replaced by an empty ProductPage, so
    // callers still get a value.
    return read ? *read : ProductPage{};
}

Employee TillViewModelFixture::cashier(const std::string& permissions) const {
    return Employee(Employee::Fields{.id = cashierId,
                                     .name = "Анна Кассирова",
                                     .role = std::string(Employee::cashierRole),
                                     .permissions = EmployeePermissions::parse(permissions)});
}

Product TillViewModelFixture::addProduct(const std::string& name, Money price, double stock, const std::string& barcode,
                                         const std::string& unit) {
    ProductInput input;
    input.name = name;
    input.price = price;
    // Cost is half the price in minor units, truncated: a price of 15001 gets a cost of 7500.
    input.cost = Money::fromMinor(price.minor() / 2);
    input.openingStock = stock;
    input.barcode = barcode;
    input.unit = unit;
    return repo().products().saveProduct(input);
}

}  // namespace kavro::test
