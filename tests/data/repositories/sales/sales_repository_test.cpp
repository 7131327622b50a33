#include "data/repositories/sales/sales_repository.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/till_fixture.h"
#include "domain/stock/product_input.h"

namespace kavro {
namespace {

using test::kop;
using test::rub;
using test::TillFixture;

const std::string kNbsp = "\u00A0";
std::string rubles(const std::string& amount) { return amount + kNbsp + "₽"; }

// Everything a sale writes, to show that a refused or failed sale left no trace.
std::vector<std::int64_t> footprint(TillFixture& t) {
    return {t.count("SELECT COUNT(*) FROM sales"),
            t.count("SELECT COUNT(*) FROM sale_items"),
            t.count("SELECT COUNT(*) FROM stock_movements"),
            t.count("SELECT COUNT(*) FROM stock_batch_consumption"),
            t.count("SELECT COUNT(*) FROM cash_movements"),
            t.count("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.discount'"),
            t.count("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products"),
            t.count("SELECT CAST(SUM(qty_left) * 1000 AS INTEGER) FROM stock_batches"),
            t.count("SELECT SUM(avg_cost_minor) FROM products")};
}

using SalesTest = TillFixture;

TEST_F(SalesTest, DiscountedMixedPaymentSaleWritesEveryKopeck) {
    // 3 coffee (600,00) and 1 tea (150,00) with 10,01 off: paid 500,00 by card and 300,00 in cash.
    const Sale sale = repo().sales().createSale(rub(300), rub(500), kop(1001), "Постоянный покупатель", cashierId,
                                                cart({{coffeeId, 3}, {teaId, 1}}));

    EXPECT_EQ(sale.totalMoney(), kop(73999));
    EXPECT_EQ(sale.paymentMethod(), "mixed");
    EXPECT_EQ(sale.changeDueMoney(), kop(6001));
    // Average cost: coffee 118,00 (590,00 / 5) a unit, tea 90,00.
    EXPECT_EQ(sale.costTotalMoney(), rub(3 * 118 + 90));

    const SqlRow row = *db().queryOne("SELECT * FROM sales WHERE id = ?", {sale.id()});
    EXPECT_EQ(row["paid_minor"].integer(), 80000);
    EXPECT_EQ(row["cash_minor"].integer(), 23999);
    EXPECT_EQ(row["cashless_minor"].integer(), 50000);
    EXPECT_EQ(row["discount_minor"].integer(), 1001);
    EXPECT_EQ(row["credit_minor"].integer(), 0);
    EXPECT_TRUE(row["customer_id"].isNull());
    EXPECT_EQ(row["employee_id"].integer(), cashierId);
    EXPECT_EQ(row["shift_id"].integer(), shiftId);
    EXPECT_EQ(row["store_id"].integer(), 1);

    // The discount is spread by line amount: 1001 × 600/750 = 800,8 and 1001 × 150/750 = 200,2 are
    // cut to 800 and 200, and the kopeck left over goes to the first line.
    const std::vector<SqlRow> lines = rows("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id", {sale.id()});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"].text(), "Кофе молотый");
    EXPECT_EQ(lines[0]["price_minor"].integer(), 20000);
    EXPECT_EQ(lines[0]["cost_minor"].integer(), 11800);
    EXPECT_EQ(lines[0]["qty"].real(), 3.0);
    EXPECT_EQ(lines[0]["discount_minor"].integer(), 801);
    EXPECT_EQ(lines[0]["discount_reason"].text(), "Постоянный покупатель");
    EXPECT_EQ(lines[1]["price_minor"].integer(), 15000);
    EXPECT_EQ(lines[1]["cost_minor"].integer(), 9000);
    EXPECT_EQ(lines[1]["discount_minor"].integer(), 200);
    EXPECT_EQ(lines[1]["discount_reason"].text(), "Постоянный покупатель");

    // Only the cash due stays in the drawer; the change does not.
    const std::vector<SqlRow> cash = rows("SELECT * FROM cash_movements");
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0]["type"].text(), "sale");
    EXPECT_EQ(cash[0]["amount_minor"].integer(), 23999);
    EXPECT_EQ(cash[0]["note"].text(), "Продажа наличными");
    EXPECT_EQ(cash[0]["employee_id"].integer(), cashierId);
    EXPECT_EQ(cash[0]["shift_id"].integer(), shiftId);
    EXPECT_EQ(cash[0]["ref_type"].text(), "sale");
    EXPECT_EQ(cash[0]["ref_id"].integer(), sale.id());
    EXPECT_EQ(repo().shifts().cashOnHand(), kop(23999));

    EXPECT_EQ(product(coffeeId).stock(), 2.0);
    EXPECT_EQ(product(teaId).stock(), 9.0);
    const std::vector<SqlRow> out =
        rows("SELECT * FROM stock_movements WHERE ref_type = 'sale' AND ref_id = ? ORDER BY id", {sale.id()});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["type"].text(), "out");
    EXPECT_EQ(out[0]["qty"].real(), -3.0);
    EXPECT_EQ(out[0]["reason"].text(), "Продажа");
    EXPECT_EQ(out[0]["product_name"].text(), "Кофе молотый");
    EXPECT_EQ(out[0]["warehouse_id"].integer(), 1);
    EXPECT_EQ(out[1]["qty"].real(), -1.0);

    // Batches go oldest first whatever the method: both of the first coffee batch, one of the second.
    const std::vector<SqlRow> taken =
        rows("SELECT qty, cost_minor FROM stock_batch_consumption WHERE ref_type = 'sale' AND ref_id = ? ORDER BY id",
             {sale.id()});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0]["qty"].real(), 2.0);
    EXPECT_EQ(taken[0]["cost_minor"].integer(), 10000);
    EXPECT_EQ(taken[1]["qty"].real(), 1.0);
    EXPECT_EQ(taken[1]["cost_minor"].integer(), 13000);
    EXPECT_EQ(taken[2]["cost_minor"].integer(), 9000);

    const std::vector<SqlRow> audit = rows("SELECT * FROM audit_log WHERE action = 'sale.discount'");
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["entity"].text(), "sale");
    EXPECT_EQ(audit[0]["entity_id"].integer(), sale.id());
    EXPECT_EQ(audit[0]["old_value"].text(), rubles("750,00"));
    EXPECT_EQ(audit[0]["new_value"].text(), rubles("739,99"));
    EXPECT_EQ(audit[0]["reason"].text(), "Постоянный покупатель");
    EXPECT_EQ(audit[0]["employee_id"].integer(), cashierId);
}

TEST_F(SalesTest, PaymentSplitsIntoMethodChangeAndDrawerCash) {
    struct Case {
        Money cash, cashless, discount;
        const char* method;
        Money paid, change;
        std::optional<Money> drawer;
    };
    // A receipt of 2 coffee and 3 tea: 850,00.
    const Case cases[] = {
        {rub(1000), Money::zero, Money::zero, "cash", rub(1000), rub(150), rub(850)},
        {Money::zero, rub(850), Money::zero, "card", rub(850), Money::zero, std::nullopt},
        {rub(400), rub(500), Money::zero, "mixed", rub(900), rub(50), rub(350)},
        {rub(800), Money::zero, rub(50), "cash", rub(800), Money::zero, rub(800)},
        // The whole receipt given away: nothing is due, and a receipt of nothing is a cash one.
        {Money::zero, Money::zero, rub(850), "cash", Money::zero, Money::zero, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        receiveBatch(coffeeId, 2, rub(100));
        receiveBatch(teaId, 3, rub(90));
        const Sale sale = repo().sales().createSale(c.cash, c.cashless, c.discount, "Скидка", cashierId,
                                                    cart({{coffeeId, 2}, {teaId, 3}}));
        const SqlRow row = *db().queryOne("SELECT * FROM sales WHERE id = ?", {sale.id()});
        EXPECT_EQ(sale.paymentMethod(), c.method);
        EXPECT_EQ(sale.totalMoney(), rub(850) - c.discount);
        EXPECT_EQ(sale.changeDueMoney(), c.change);
        EXPECT_EQ(Money::fromSql(row["paid_minor"]), c.paid);
        EXPECT_EQ(Money::fromSql(row["cash_minor"]), c.drawer.value_or(Money::zero));
        const std::vector<SqlRow> cash = rows("SELECT amount_minor FROM cash_movements WHERE ref_id = ?", {sale.id()});
        ASSERT_EQ(cash.size(), c.drawer ? 1u : 0u);
        if (c.drawer) {
            EXPECT_EQ(Money::fromSql(cash[0]["amount_minor"]), *c.drawer);
        }
    }
}

struct CostingCase {
    const char* method;
    Money total;
    Money unit;
};

void PrintTo(const CostingCase& c, std::ostream* os) { *os << c.method; }

class SaleCostingTest : public TillFixture, public ::testing::WithParamInterface<CostingCase> {};

TEST_P(SaleCostingTest, FourCoffeeCostByTheMethodAndConsumeTheSameBatches) {
    repo().settings().saveSettings({{"costing_method", GetParam().method}});
    const Sale sale = sellForCash({{coffeeId, 4}});

    EXPECT_EQ(sale.costTotalMoney(), GetParam().total);
    EXPECT_EQ(Money::fromSql(db().scalar("SELECT cost_minor FROM sale_items WHERE sale_id = ?", {sale.id()})),
              GetParam().unit);
    const std::vector<SqlRow> batches =
        rows("SELECT qty_left FROM stock_batches WHERE product_id = ? ORDER BY id", {coffeeId});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]["qty_left"].real(), 0.0);
    EXPECT_EQ(batches[1]["qty_left"].real(), 1.0);
    // The one coffee left is of the 130,00 batch.
    EXPECT_EQ(product(coffeeId).stock(), 1.0);
    EXPECT_EQ(Money::fromSql(db().scalar("SELECT avg_cost_minor FROM products WHERE id = ?", {coffeeId})), rub(130));
}

INSTANTIATE_TEST_SUITE_P(Methods, SaleCostingTest,
                         ::testing::Values(
                             // 2 × 100,00 + 2 × 130,00.
                             CostingCase{"fifo", rub(460), rub(115)},
                             // 4 × 118,00, the average of 590,00 over 5 before the sale.
                             CostingCase{"average", rub(472), rub(118)}),
                         [](const auto& info) { return std::string(info.param.method); });

struct RefusalCase {
    const char* name;
    std::function<void(TillFixture&)> setUp;
    std::function<void(TillFixture&)> sell;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SaleRefusalTest : public TillFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Each case breaks its own check and also a later one, so the message shows which check runs first.
TEST_P(SaleRefusalTest, RefusesInCheckOrderAndLeavesNoTrace) {
    if (GetParam().setUp) GetParam().setUp(*this);
    const std::vector<std::int64_t> before = footprint(*this);
    EXPECT_EQ(refusal([&] { GetParam().sell(*this); }), GetParam().message);
    EXPECT_EQ(footprint(*this), before);
}

void sell(TillFixture& t, const std::vector<std::pair<std::int64_t, double>>& lines, Money cash,
          Money cashless = Money::zero, Money discount = Money::zero) {
    t.repo().sales().createSale(cash, cashless, discount, "", t.cashierId, t.cart(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SaleRefusalTest,
    ::testing::Values(
        RefusalCase{
            "EmptyCart", nullptr,
            [](TillFixture& t) { t.repo().sales().createSale(-rub(1), Money::zero, -rub(1), "", t.cashierId, {}); },
            "Корзина пуста"},
        RefusalCase{"NegativeDiscount", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 1}}, -rub(1), Money::zero, -kop(1));
                    },
                    "Скидка не может быть отрицательной"},
        RefusalCase{"NegativeCash", nullptr,
                    [](TillFixture& t) {
                        t.repo().sales().createSale(-kop(1), Money::zero, Money::zero, "", t.addCashier("Без смены"),
                                                    t.cart({{t.coffeeId, 1}}));
                    },
                    "Сумма оплаты не может быть отрицательной"},
        RefusalCase{"NegativeCashless", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 1}}, rub(200), -kop(1));
                    },
                    "Сумма оплаты не может быть отрицательной"},
        RefusalCase{
            "NoOpenShift", [](TillFixture& t) { t.repo().stores().saveStore(std::nullopt, "Склад-магазин", ""); },
            [](TillFixture& t) {
                const std::int64_t other = t.addCashier("Без смены");
                t.db().execute("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, 2)", {other});
                t.repo().sales().createSale(rub(200), Money::zero, Money::zero, "", other, t.cart({{t.coffeeId, 1}}));
            },
            "Смена закрыта. Откройте смену, чтобы продавать"},
        RefusalCase{"StoreNotAllowed",
                    [](TillFixture& t) {
                        t.repo().stores().saveStore(1, "Магазин у дома", "");
                        for (const char* name : {"Точка 2", "Точка 3"}) {
                            const std::int64_t store = t.repo().stores().saveStore(std::nullopt, name, "").id();
                            t.db().execute("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, ?)",
                                           {t.cashierId, store});
                        }
                    },
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 0}}, rub(200));
                    },
                    "Сотруднику не разрешено работать в точке «Магазин у дома»"},
        RefusalCase{"ZeroQuantity", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.teaId, 0}, {t.coffeeId, 99}}, rub(200));
                    },
                    "Количество должно быть больше нуля"},
        RefusalCase{"QuantityBelowWhatTheScreensShow", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.teaId, 1}, {t.teaId, 1e-300}, {t.coffeeId, 99}}, rub(200));
                    },
                    "Количество должно быть не меньше 0,001"},
        RefusalCase{"ProductArchivedAfterItWasAdded", nullptr,
                    [](TillFixture& t) {
                        const std::vector<CartItem> items = t.cart({{t.teaId, 1}});
                        // The message names the product as the cart holds it.
                        t.db().execute("UPDATE products SET name = 'Чай (снят)', archived = 1 WHERE id = ?", {t.teaId});
                        t.repo().sales().createSale(Money::zero, Money::zero, Money::zero, "", t.cashierId, items);
                    },
                    "Товар «Чай чёрный» больше недоступен"},
        RefusalCase{"MoreThanInStock", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 6}}, Money::zero);
                    },
                    "Недостаточно «Кофе молотый»: доступно 5"},
        RefusalCase{"SameProductOnTwoLinesTogetherMoreThanInStock", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 3}, {t.teaId, 1}, {t.coffeeId, 3}}, rub(2000));
                    },
                    "Недостаточно «Кофе молотый»: доступно 5"},
        RefusalCase{
            "BelowMinimumPrice",
            [](TillFixture& t) { t.db().execute("UPDATE products SET price_minor = 10000 WHERE id = ?", {t.teaId}); },
            [](TillFixture& t) {
                sell(t, {{t.teaId, 2}}, rub(200), Money::zero, rub(500));
            },
            "Цена «Чай чёрный» со скидкой ниже минимальной " + rubles("120,00")},
        RefusalCase{"DiscountAboveSubtotal", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 1}}, Money::zero, rub(999), kop(20001));
                    },
                    "Скидка больше суммы чека"},
        RefusalCase{"CashlessAboveTotal", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 1}}, Money::zero, kop(19001), rub(10));
                    },
                    "Безналичная часть больше суммы чека"},
        RefusalCase{"CashShort", nullptr,
                    [](TillFixture& t) {
                        sell(t, {{t.coffeeId, 1}}, kop(9999), rub(90), rub(10));
                    },
                    "Недостаточно оплаты: требуется " + rubles("100,00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalesTest, SellingExactlyTheStockIsAllowedAlsoOverTwoLines) {
    const Sale sale = sellForCash({{coffeeId, 2}, {coffeeId, 3}});
    EXPECT_EQ(sale.totalMoney(), rub(1000));
    EXPECT_EQ(product(coffeeId).stock(), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale.id()}), 2);
    // The second line costs from where the first one stopped.
    EXPECT_EQ(count("SELECT SUM(qty_left) FROM stock_batches WHERE product_id = ?", {coffeeId}), 0);
    EXPECT_EQ(refusal([&] { sellForCash({{coffeeId, 1}}); }), "Недостаточно «Кофе молотый»: доступно 0");
}

TEST_F(SalesTest, TypedAmountsBeyondABillionRoublesAreRefusedAndLeaveNoTrace) {
    const std::string tooMuch =
        "Сумма не может быть больше " + rubles("1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00");
    const Money intMax = kop(std::numeric_limits<std::int64_t>::max());
    const std::vector<std::int64_t> before = footprint(*this);
    const struct {
        const char* what;
        Money cash;
        Money cashless;
        Money discount;
    } cases[] = {
        {"card payment of INT64_MAX", Money::zero, intMax, Money::zero},
        {"cash of INT64_MAX", intMax, Money::zero, Money::zero},
        {"cash just above the bound", rub(1'000'000'000) + kop(1), Money::zero, Money::zero},
        {"discount above the bound", rub(200), Money::zero, rub(1'000'000'001)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal([&] {
                      repo().sales().createSale(c.cash, c.cashless, c.discount, "", cashierId, cart({{coffeeId, 1}}));
                  }),
                  tooMuch);
    }
    EXPECT_EQ(footprint(*this), before);
}

TEST_F(SalesTest, ADiscountReasonIsBoundedToAThousandCharacters) {
    const std::vector<std::int64_t> before = footprint(*this);
    EXPECT_EQ(refusal([&] {
                  repo().sales().createSale(rub(190), Money::zero, rub(10), std::string(1001, 'x'), cashierId,
                                            cart({{coffeeId, 1}}));
              }),
              "Поле «Причина скидки» длиннее 1000 символов");
    EXPECT_EQ(footprint(*this), before);
}

TEST_F(SalesTest, LinesWhoseSumLeavesTheInt64RangeRaiseInsteadOfWrapping) {
    // A price written by an older program or straight into the file, beyond what can be typed.
    db().execute("UPDATE products SET price_minor = ? WHERE id IN (?, ?)",
                 {std::numeric_limits<std::int64_t>::max() / 2 + 1, coffeeId, teaId});
    const std::vector<std::int64_t> before = footprint(*this);
    EXPECT_EQ(refusal([&] {
                  repo().sales().createSale(Money::zero, Money::zero, Money::zero, "", cashierId,
                                            cart({{coffeeId, 1}, {teaId, 1}}));
              }),
              "Сумма слишком велика");
    EXPECT_EQ(
        refusal([&] {
            repo().sales().createSale(Money::zero, Money::zero, Money::zero, "", cashierId, cart({{coffeeId, 3}}));
        }),
        "Сумма слишком велика");
    EXPECT_EQ(footprint(*this), before);
}

TEST_F(SalesTest, MinimumPriceIsCheckedBeforeTheReceiptDiscount) {
    // Tea at 150,00 with 50,00 off is sold for 100,00, below its minimum of 120,00.
    const Sale sale = sellForCash({{teaId, 1}}, rub(50));
    EXPECT_EQ(sale.totalMoney(), rub(100));
}

TEST_F(SalesTest, FreeLineTakesNoKopeckOfTheReceiptDiscount) {
    ProductInput gift;
    gift.name = "Пакет в подарок";
    gift.price = Money::zero;
    gift.openingStock = 5;
    const std::int64_t giftId = repo().products().saveProduct(gift).id();

    // 1,00 over 200,00 and 150,00 cuts to 57 and 42 kopecks; the kopeck left over must not land on
    // the free line standing first, which would then have been sold for -0,01.
    const Sale sale = sellForCash({{giftId, 1}, {coffeeId, 1}, {teaId, 1}}, rub(1));
    const std::vector<SaleLine> lines = repo().sales().saleLines(sale.id());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].discountMoney(), Money::zero);
    EXPECT_EQ(lines[1].discountMoney(), kop(58));
    EXPECT_EQ(lines[2].discountMoney(), kop(42));
    EXPECT_EQ(sale.totalMoney(), rub(349));
}

TEST_F(SalesTest, SaleWithoutDiscountWritesNoAuditRow) {
    sellForCash({{teaId, 2}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.discount'"), 0);
}

TEST_F(SalesTest, DatabaseErrorHalfWayRollsTheWholeSaleBack) {
    // Coffee has been written and costed by the time the tea line fails.
    db().exec(
        "CREATE TEMP TRIGGER fail_tea BEFORE INSERT ON sale_items WHEN NEW.name = 'Чай чёрный' "
        "BEGIN SELECT RAISE(ABORT, 'диск заполнен'); END");
    const std::vector<std::int64_t> before = footprint(*this);
    EXPECT_THROW(sellForCash({{coffeeId, 3}, {teaId, 1}}), SqliteError);
    EXPECT_EQ(footprint(*this), before);
}

TEST_F(SalesTest, SaleDetailsHoldEveryColumnAndTheVisibleSettings) {
    db().execute("INSERT INTO settings (key, value) VALUES ('report_service_token', 'секрет')");
    repo().settings().saveSettings({{"shop_name", "Лавка"}});
    const Sale sale = repo().sales().createSale(rub(1000), Money::zero, kop(1001), "Акция", cashierId,
                                                cart({{coffeeId, 3}, {teaId, 1}}));

    const SaleDetails details = repo().sales().saleDetails(sale.id());
    EXPECT_EQ(details.sale["id"].integer(), sale.id());
    EXPECT_EQ(details.sale["total"].real(), 739.99);
    EXPECT_EQ(details.sale["change_due"].real(), 260.01);
    EXPECT_EQ(details.sale["payment_method"].text(), "cash");
    EXPECT_FALSE(details.sale["created_at"].text().empty());
    ASSERT_EQ(details.items.size(), 2u);
    EXPECT_EQ(details.items[0]["name"].text(), "Кофе молотый");
    EXPECT_EQ(details.items[0]["qty"].real(), 3.0);
    EXPECT_EQ(details.items[0]["price"].real(), 200.0);
    EXPECT_EQ(details.items[0]["cost"].real(), 118.0);
    EXPECT_EQ(details.items[1]["name"].text(), "Чай чёрный");
    EXPECT_EQ(details.settings.at("shop_name"), "Лавка");
    EXPECT_EQ(details.settings.count("report_service_token"), 0u);
    EXPECT_EQ(details.settings, repo().settings().getSettings());

    EXPECT_EQ(refusal([&] { repo().sales().saleDetails(sale.id() + 1); }), "Продажа не найдена");
}

TEST_F(SalesTest, SaleLinesReadBackWithTheirDiscountShare) {
    const Sale sale = sellForCash({{coffeeId, 3}, {teaId, 1}}, kop(1001));
    const std::vector<SaleLine> lines = repo().sales().saleLines(sale.id());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productId(), coffeeId);
    EXPECT_EQ(lines[0].priceMoney(), rub(200));
    EXPECT_EQ(lines[0].costMoney(), rub(118));
    EXPECT_EQ(lines[0].discountMoney(), kop(801));
    EXPECT_EQ(lines[0].quantity(), 3.0);
    EXPECT_EQ(lines[0].returnedQuantity(), 0.0);
    EXPECT_EQ(lines[1].discountMoney(), kop(200));
    EXPECT_TRUE(repo().sales().saleLines(sale.id() + 1).empty());
}

TEST_F(SalesTest, ListSalesTakesWholeLocalDaysNewestFirst) {
    const std::int64_t lateYesterday = sellForCash({{teaId, 1}}).id();
    const std::int64_t midnight = sellForCash({{teaId, 1}}).id();
    const std::int64_t lastSecond = sellForCash({{teaId, 1}}).id();
    const std::int64_t tomorrow = sellForCash({{teaId, 1}}).id();
    // Moscow is three hours east of UTC: 10 March runs from 9 March 21:00 to 10 March 21:00 UTC.
    const std::pair<std::int64_t, const char*> stamps[] = {{lateYesterday, "2026-03-09 20:59:59"},
                                                           {midnight, "2026-03-09 21:00:00"},
                                                           {lastSecond, "2026-03-10 20:59:59"},
                                                           {tomorrow, "2026-03-10 21:00:00"}};
    for (const auto& [id, at] : stamps) db().execute("UPDATE sales SET created_at = ? WHERE id = ?", {at, id});

    std::vector<std::int64_t> ids;
    for (const Sale& sale : repo().sales().listSales(kNow, kNow)) ids.push_back(sale.id());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{lastSecond, midnight}));
}

TEST_F(SalesTest, NewestSalesKeepTheFirstOnesAndCountAndSumThemAll) {
    sellForCash({{teaId, 1}});
    sellForCash({{coffeeId, 2}});
    sellForCash({{teaId, 3}});
    db().exec("UPDATE sales SET created_at = '2026-03-10 12:00:00'");
    const std::vector<Sale> all = repo().sales().listSales(kNow, kNow);
    ASSERT_EQ(all.size(), 3u);
    Money total = Money::zero;
    for (const Sale& sale : all) total += sale.totalMoney();
    for (const std::size_t listed : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{10}}) {
        const SalesRepository::Newest newest = repo().sales().newestSales(kNow, kNow, listed);
        EXPECT_EQ(newest.count, 3u) << listed;
        EXPECT_EQ(newest.total, total) << listed;
        ASSERT_EQ(newest.sales.size(), std::min(listed, all.size())) << listed;
        for (std::size_t i = 0; i < newest.sales.size(); ++i) EXPECT_EQ(newest.sales[i].id(), all[i].id()) << listed;
    }
}

}  // namespace
}  // namespace kavro
