#include "data/repositories/returns/returns_repository.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/till_fixture.h"
#include "domain/stock/product_input.h"

namespace kavro {
namespace {

using test::kop;
using test::rub;

const std::string kNbsp = "\u00A0";

class ReturnsTest : public test::TillFixture {
public:
    void SetUp() override {
        TillFixture::SetUp();
        // Loose biscuits, sold by weight and so returned in parts of a kilogram.
        ProductInput input;
        input.name = "Печенье";
        input.unit = "кг";
        input.price = rub(100);
        input.cost = rub(40);
        input.openingStock = 10;
        biscuitId = repo().products().saveProduct(input).id();
    }

    std::int64_t lineOf(const Sale& sale, std::int64_t productId) {
        return db()
            .scalar("SELECT id FROM sale_items WHERE sale_id = ? AND product_id = ?", {sale.id(), productId})
            .integer();
    }
    SqlRow saleReturn(std::int64_t id) { return *db().queryOne("SELECT * FROM sale_returns WHERE id = ?", {id}); }

    // Everything a return writes, to show that a refused one left no trace.
    std::vector<std::int64_t> footprint() {
        return {count("SELECT COUNT(*) FROM sale_returns"),
                count("SELECT COUNT(*) FROM sale_return_items"),
                count("SELECT CAST(SUM(returned_qty) * 1000 AS INTEGER) FROM sale_items"),
                count("SELECT COUNT(*) FROM stock_batches"),
                count("SELECT COUNT(*) FROM stock_movements"),
                count("SELECT COUNT(*) FROM cash_movements"),
                count("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.returned'"),
                count("SELECT COALESCE(SUM(last_number), 0) FROM document_numbers"),
                count("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products"),
                count("SELECT COUNT(*) FROM sales WHERE returned_at IS NOT NULL")};
    }

    std::int64_t biscuitId = 0;
};

TEST_F(ReturnsTest, PartialThenFinalReturnGiveBackExactlyTheReceipt) {
    // 3 biscuits (300,00) and 2 coffee (400,00) with 10,00 off: the shares are 4,29 and 5,71, so
    // the lines were paid 295,71 and 394,29, together the receipt's 690,00. Cost 3 × 40,00 and
    // 2 × 118,00 = 356,00.
    const Sale sale = sellForCash({{biscuitId, 3}, {coffeeId, 2}}, rub(10));
    ASSERT_EQ(sale.totalMoney(), rub(690));
    ASSERT_EQ(sale.costTotalMoney(), rub(356));
    const std::int64_t biscuits = lineOf(sale, biscuitId);

    const std::int64_t first =
        repo().returns().returnSaleItems(cashierId, {{.quantity = 1, .saleItemId = biscuits}}, sale.id());
    // A third of 295,71.
    const SqlRow partial = saleReturn(first);
    EXPECT_EQ(partial["sale_id"].integer(), sale.id());
    EXPECT_EQ(partial["number"].text(), "ВЗ-2026-000001");
    EXPECT_EQ(partial["total_minor"].integer(), 9857);
    EXPECT_EQ(partial["cost_total_minor"].integer(), 4000);
    EXPECT_EQ(partial["payment_method"].text(), "cash");
    EXPECT_EQ(partial["reason"].text(), "Возврат чека");
    EXPECT_EQ(partial["employee_id"].integer(), cashierId);
    EXPECT_EQ(partial["shift_id"].integer(), shiftId);

    const SqlRow item = *db().queryOne("SELECT * FROM sale_return_items WHERE return_id = ?", {first});
    EXPECT_EQ(item["sale_item_id"].integer(), biscuits);
    EXPECT_EQ(item["product_id"].integer(), biscuitId);
    EXPECT_EQ(item["name"].text(), "Печенье");
    EXPECT_EQ(item["qty"].real(), 1.0);
    EXPECT_EQ(item["price_minor"].integer(), 9857);  // the net unit price
    EXPECT_EQ(item["cost_minor"].integer(), 4000);

    EXPECT_EQ(product(biscuitId).stock(), 8.0);
    const SqlRow batch = *db().queryOne("SELECT * FROM stock_batches WHERE batch_number = 'Возврат покупателя'");
    EXPECT_EQ(batch["product_id"].integer(), biscuitId);
    EXPECT_EQ(batch["cost_minor"].integer(), 4000);
    EXPECT_EQ(batch["qty"].real(), 1.0);
    EXPECT_EQ(batch["qty_left"].real(), 1.0);
    const std::string note = "Возврат по чеку №" + std::to_string(sale.id());
    const SqlRow in = *db().queryOne("SELECT * FROM stock_movements WHERE ref_type = 'return'");
    EXPECT_EQ(in["type"].text(), "in");
    EXPECT_EQ(in["qty"].real(), 1.0);
    EXPECT_EQ(in["reason"].text(), note);
    EXPECT_EQ(in["ref_id"].integer(), first);
    const SqlRow cash = *db().queryOne("SELECT * FROM cash_movements WHERE type = 'return'");
    EXPECT_EQ(cash["amount_minor"].integer(), -9857);
    EXPECT_EQ(cash["note"].text(), note);
    EXPECT_EQ(cash["shift_id"].integer(), shiftId);
    EXPECT_EQ(cash["ref_type"].text(), "return");
    EXPECT_EQ(cash["ref_id"].integer(), first);
    const SqlRow audit = *db().queryOne("SELECT * FROM audit_log WHERE action = 'sale.returned'");
    EXPECT_EQ(audit["entity"].text(), "sale");
    EXPECT_EQ(audit["entity_id"].integer(), sale.id());
    EXPECT_EQ(audit["old_value"].text(), "98,57" + kNbsp + "₽");
    EXPECT_EQ(audit["new_value"].text(), "1 поз.");
    EXPECT_EQ(audit["reason"].text(), "Возврат чека");
    EXPECT_TRUE(db().scalar("SELECT returned_at FROM sales WHERE id = ?", {sale.id()}).isNull());

    // The rest: 2 biscuits (295,71 − 98,57) and both coffee (394,29).
    repo().returns().returnSale(sale.id(), cashierId);
    const SqlRow last = *db().queryOne("SELECT * FROM sale_returns ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(last["number"].text(), "ВЗ-2026-000002");
    EXPECT_EQ(last["total_minor"].integer(), 19714 + 39429);
    EXPECT_EQ(last["cost_total_minor"].integer(), 8000 + 23600);
    EXPECT_EQ(count("SELECT SUM(total_minor) FROM sale_returns"), 69000);
    EXPECT_EQ(count("SELECT SUM(cost_total_minor) FROM sale_returns"), 35600);
    EXPECT_EQ(db().scalar("SELECT new_value FROM audit_log WHERE action = 'sale.returned' ORDER BY id DESC").text(),
              "2 поз.");
    EXPECT_EQ(db().scalar("SELECT returned_at FROM sales WHERE id = ?", {sale.id()}).text(), "2026-03-10 09:00:00");
    EXPECT_EQ(product(biscuitId).stock(), 10.0);
    EXPECT_EQ(product(coffeeId).stock(), 5.0);
    EXPECT_EQ(repo().shifts().cashOnHand(), Money::zero);

    EXPECT_EQ(refusal([&] { repo().returns().returnSale(sale.id(), cashierId); }), "Этот чек уже возвращён");
}

TEST_F(ReturnsTest, PartsOfALineAlwaysAddUpToWhatWasPaid) {
    // 3 biscuits at 100,00 with 10,00 off were paid 290,00. A refund built from the rounded unit
    // price (96,67) would give back 290,01.
    const std::vector<std::vector<double>> ways = {{3}, {1, 1, 1}, {2, 1}, {0.5, 2.5}, {1.25, 0.75, 1}};
    for (const std::vector<double>& parts : ways) {
        SCOPED_TRACE(testing::PrintToString(parts));
        receiveBatch(biscuitId, 3, rub(40));
        const Sale sale = sellForCash({{biscuitId, 3}}, rub(10));
        const std::int64_t line = lineOf(sale, biscuitId);
        Money refunded;
        for (double quantity : parts) {
            const std::int64_t id =
                repo().returns().returnSaleItems(cashierId, {{.quantity = quantity, .saleItemId = line}}, sale.id());
            refunded += Money::fromSql(saleReturn(id)["total_minor"]);
        }
        EXPECT_EQ(refunded, rub(290));
        EXPECT_EQ(count("SELECT SUM(cost_total_minor) FROM sale_returns WHERE sale_id = ?", {sale.id()}), 12000);
        EXPECT_FALSE(db().scalar("SELECT returned_at FROM sales WHERE id = ?", {sale.id()}).isNull());
    }
    // One unit of the three: round(290,00 / 3).
    receiveBatch(biscuitId, 3, rub(40));
    const Sale sale = sellForCash({{biscuitId, 3}}, rub(10));
    const std::int64_t id = repo().returns().returnSaleItems(
        cashierId, {{.quantity = 1, .saleItemId = lineOf(sale, biscuitId)}}, sale.id());
    EXPECT_EQ(saleReturn(id)["total_minor"].integer(), 9667);
}

TEST_F(ReturnsTest, WholeReceiptGivesBackItsCostEvenWhenUnitCostsWereRounded) {
    // FIFO over batches of 100,00, 100,00 and 101,00 costs 301,00 for three, stored as 100,33 a unit.
    repo().settings().saveSettings({{"costing_method", "fifo"}});
    ProductInput input;
    input.name = "Сыр";
    input.price = rub(150);
    input.cost = rub(100);
    input.openingStock = 2;
    const std::int64_t cheese = repo().products().saveProduct(input).id();
    receiveBatch(cheese, 1, rub(101));
    const Sale sale = sellForCash({{cheese, 3}});
    ASSERT_EQ(sale.costTotalMoney(), rub(301));
    ASSERT_EQ(Money::fromSql(db().scalar("SELECT cost_minor FROM sale_items WHERE sale_id = ?", {sale.id()})),
              kop(10033));

    const std::int64_t line = lineOf(sale, cheese);
    repo().returns().returnSaleItems(cashierId, {{.quantity = 2, .saleItemId = line}}, sale.id());
    repo().returns().returnSale(sale.id(), cashierId);
    EXPECT_EQ(count("SELECT SUM(cost_total_minor) FROM sale_returns WHERE sale_id = ?", {sale.id()}), 30100);
    EXPECT_EQ(count("SELECT SUM(total_minor) FROM sale_returns WHERE sale_id = ?", {sale.id()}), 45000);
}

struct ReturnRefusal {
    const char* name;
    std::function<void(ReturnsTest&)> setUp;
    // Makes the request against a cash sale of 3 biscuits (290,00 paid, 10,00 off) and 2 coffee.
    std::function<void(ReturnsTest&, const Sale&)> request;
    std::string message;
};

void PrintTo(const ReturnRefusal& c, std::ostream* os) { *os << c.name; }

class ReturnRefusalTest : public ReturnsTest, public ::testing::WithParamInterface<ReturnRefusal> {};

TEST_P(ReturnRefusalTest, RefusesInCheckOrderAndLeavesNoTrace) {
    const Sale sale = sellForCash({{biscuitId, 3}, {coffeeId, 2}}, rub(10));
    // Half a biscuit is back already.
    repo().returns().returnSaleItems(cashierId, {{.quantity = 0.5, .saleItemId = lineOf(sale, biscuitId)}}, sale.id());
    if (GetParam().setUp) GetParam().setUp(*this);
    const std::vector<std::int64_t> before = footprint();
    EXPECT_EQ(refusal([&] { GetParam().request(*this, sale); }), GetParam().message);
    EXPECT_EQ(footprint(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ReturnRefusalTest,
    ::testing::Values(
        ReturnRefusal{"NothingChosen", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          t.repo().returns().returnSaleItems(t.cashierId, {}, sale.id() + 9);
                      },
                      "Выберите, что возвращается"},
        ReturnRefusal{"UnknownSale", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          t.repo().returns().returnSaleItems(t.cashierId, {{.quantity = 0, .saleItemId = 1}},
                                                             sale.id() + 9);
                      },
                      "Продажа не найдена"},
        ReturnRefusal{"ZeroQuantity", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          t.repo().returns().returnSaleItems(t.cashierId, {{.quantity = 0, .saleItemId = 999}},
                                                             sale.id());
                      },
                      "Количество возврата должно быть больше нуля"},
        ReturnRefusal{"QuantityBelowWhatTheScreensShow", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          t.repo().returns().returnSaleItems(
                              t.cashierId,
                              {{.quantity = 0.0005, .saleItemId = t.lineOf(sale, t.biscuitId)},
                               {.quantity = 1, .saleItemId = 999}},
                              sale.id());
                      },
                      "Количество должно быть не меньше 0,001"},
        ReturnRefusal{"LineOfAnotherSale",
                      [](ReturnsTest& t) {
                          t.sellForCash({{t.teaId, 1}});
                      },
                      [](ReturnsTest& t, const Sale& sale) {
                          const std::int64_t otherLine =
                              t.count("SELECT id FROM sale_items WHERE product_id = ?", {t.teaId});
                          t.repo().returns().returnSaleItems(
                              t.cashierId,
                              {{.quantity = 1, .saleItemId = otherLine},
                               {.quantity = 0, .saleItemId = t.lineOf(sale, t.biscuitId)}},
                              sale.id());
                      },
                      "Позиция не найдена в этом чеке"},
        ReturnRefusal{"MoreThanIsLeft", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          t.repo().returns().returnSaleItems(
                              t.cashierId, {{.quantity = 2.6, .saleItemId = t.lineOf(sale, t.biscuitId)}}, sale.id());
                      },
                      "По позиции «Печенье» можно вернуть не больше 2,50 — продано 3, уже возвращено 0,50"},
        ReturnRefusal{"SameLineTwiceTogetherMoreThanIsLeft", nullptr,
                      [](ReturnsTest& t, const Sale& sale) {
                          const std::int64_t line = t.lineOf(sale, t.biscuitId);
                          t.repo().returns().returnSaleItems(
                              t.cashierId, {{.quantity = 2, .saleItemId = line}, {.quantity = 1, .saleItemId = line}},
                              sale.id());
                      },
                      "По позиции «Печенье» можно вернуть не больше 0,50 — продано 3, уже возвращено 2,50"},
        ReturnRefusal{"NotEnoughCashInTheDrawer",
                      // 100,00 is left in the drawer; the rest of the receipt is 640,71.
                      [](ReturnsTest& t) {
                          t.repo().shifts().moveCash(t.repo().shifts().cashOnHand() - rub(100), t.cashierId, "В банк",
                                                     "collection");
                      },
                      [](ReturnsTest& t, const Sale& sale) { t.repo().returns().returnSale(sale.id(), t.cashierId); },
                      "В кассе недостаточно наличных для возврата"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReturnsTest, CardAndMixedSalesAreRefundedOutsideTheDrawer) {
    // The drawer is empty, and neither return looks at it or writes a cash movement.
    const Sale card =
        repo().sales().createSale(Money::zero, rub(400), Money::zero, "", cashierId, cart({{coffeeId, 2}}));
    const Sale mixed =
        repo().sales().createSale(rub(100), rub(200), Money::zero, "", cashierId, cart({{biscuitId, 3}}));
    repo().shifts().moveCash(repo().shifts().cashOnHand(), cashierId, "В банк", "collection");
    ASSERT_EQ(repo().shifts().cashOnHand(), Money::zero);

    repo().returns().returnSale(card.id(), cashierId);
    repo().returns().returnSale(mixed.id(), cashierId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_movements WHERE type = 'return'"), 0);
    const std::vector<SqlRow> returns = rows("SELECT payment_method, total_minor FROM sale_returns ORDER BY id");
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0]["payment_method"].text(), "card");
    EXPECT_EQ(returns[0]["total_minor"].integer(), 40000);
    EXPECT_EQ(returns[1]["payment_method"].text(), "mixed");
    EXPECT_EQ(returns[1]["total_minor"].integer(), 30000);
}

TEST_F(ReturnsTest, LineOfADeletedProductIsRefundedWithoutStock) {
    const Sale sale = sellForCash({{teaId, 2}, {coffeeId, 1}});
    repo().products().deleteProducts({teaId});
    const std::int64_t movements = count("SELECT COUNT(*) FROM stock_movements");
    const std::int64_t batches = count("SELECT COUNT(*) FROM stock_batches");

    repo().returns().returnSale(sale.id(), cashierId);
    const std::vector<SqlRow> items = rows("SELECT * FROM sale_return_items ORDER BY id");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["name"].text(), "Чай чёрный");
    EXPECT_TRUE(items[0]["product_id"].isNull());
    EXPECT_EQ(items[1]["product_id"].integer(), coffeeId);
    // Only the coffee comes back into stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_movements"), movements + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_batches"), batches + 1);
    EXPECT_EQ(count("SELECT total_minor FROM sale_returns"), 50000);
    EXPECT_FALSE(db().scalar("SELECT returned_at FROM sales WHERE id = ?", {sale.id()}).isNull());
}

TEST_F(ReturnsTest, ReturnNumbersCountApartFromDocumentNumbers) {
    db().exec("INSERT INTO document_numbers (prefix, year, last_number) VALUES ('ПН', 2026, 41)");
    const Sale sale = sellForCash({{teaId, 1}});
    repo().returns().returnSale(sale.id(), cashierId);
    EXPECT_EQ(db().scalar("SELECT number FROM sale_returns").text(), "ВЗ-2026-000001");
    EXPECT_EQ(count("SELECT last_number FROM document_numbers WHERE prefix = 'ПН'"), 41);
}

TEST_F(ReturnsTest, ReturnWithoutAnOpenShiftBelongsToNoShift) {
    const Sale sale = repo().sales().createSale(Money::zero, rub(150), Money::zero, "", cashierId, cart({{teaId, 1}}));
    const std::int64_t manager = addCashier("Старший кассир");
    repo().returns().returnSale(sale.id(), manager);
    const SqlRow row = *db().queryOne("SELECT * FROM sale_returns");
    EXPECT_EQ(row["employee_id"].integer(), manager);
    EXPECT_TRUE(row["shift_id"].isNull());
}

}  // namespace
}  // namespace kavro
