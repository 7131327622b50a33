// A quantity of goods counted in pieces is a whole number wherever it is stored: half a piece on
// the shelf can be neither sold nor counted. Every kind of document, the sale, the return and the
// opening stock refuse a fraction of a piece with the till's words before anything is written, in
// the unit the product is counted in; a weighed good takes its 0,45 everywhere.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/till_fixture.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"

namespace kavro {
namespace {

using test::rub;

// Its members are public so that the table of ways can drive it.
class TypedQuantitiesTest : public test::TillFixture {
public:
    void SetUp() override {
        TillFixture::SetUp();
        // Coffee is counted in шт; a box of biscuits in "Упак."; the cheese is weighed.
        boxId = addProduct("Печенье «Юбилейное», коробка", "Упак.", 10);
        cheeseId = addProduct("Сыр «Российский» весовой", "кг", 10);
        secondWarehouse = repo().stores().saveWarehouse("Склад у кассы", 1).id();
        // What the returns take back from.
        saleId = sellForCash({{coffeeId, 3}, {boxId, 3}, {cheeseId, 2}}).id();
    }

    std::int64_t addProduct(const std::string& name, const std::string& unit, double stock) {
        ProductInput input;
        input.name = name;
        input.unit = unit;
        input.price = rub(100);
        input.cost = rub(60);
        input.openingStock = stock;
        return repo().products().saveProduct(input).id();
    }

    std::int64_t lineOf(std::int64_t productId) {
        return count("SELECT id FROM sale_items WHERE sale_id = ? AND product_id = ?", {saleId, productId});
    }

    // Everything a stored quantity could land in, to show that a refusal wrote nothing.
    std::vector<std::int64_t> footprint() {
        std::vector<std::int64_t> out;
        for (const char* table : {"documents", "document_items", "stock_movements", "stock_batches",
                                  "stock_batch_consumption", "sales", "sale_items", "sale_returns", "sale_return_items",
                                  "cash_movements", "products", "product_prices", "audit_log"}) {
            out.push_back(count(std::string("SELECT COUNT(*) FROM ") + table));
        }
        out.push_back(count("SELECT COALESCE(SUM(last_number), 0) FROM document_numbers"));
        out.push_back(count("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products"));
        out.push_back(count("SELECT CAST(SUM(returned_qty) * 1000 AS INTEGER) FROM sale_items"));
        return out;
    }

    std::int64_t boxId = 0;
    std::int64_t cheeseId = 0;
    std::int64_t secondWarehouse = 0;
    std::int64_t saleId = 0;
};

// Each way a quantity of goods is stored, of a product that is in stock and in the sale, and where
// the quantity it stored is read back.
struct Way {
    const char* name;
    std::function<void(TypedQuantitiesTest&, std::int64_t productId, double quantity)> store;
    const char* stored;
};

std::vector<Way> ways() {
    std::vector<Way> out;
    for (const char* type :
         {"receipt", "writeoff", "inventory", "supplier_return", "transfer", "internal_use", "surplus", "order"}) {
        out.push_back({type,
                       [type](TypedQuantitiesTest& t, std::int64_t productId, double quantity) {
                           t.repo().documents().createDocument(
                               {{.cost = rub(60), .product = t.product(productId), .quantity = quantity}}, "",
                               std::nullopt,
                               std::string(type) == "transfer" ? std::optional(t.secondWarehouse) : std::nullopt, type);
                       },
                       "SELECT qty FROM document_items ORDER BY id DESC LIMIT 1"});
    }
    out.push_back({"sale",
                   [](TypedQuantitiesTest& t, std::int64_t productId, double quantity) {
                       t.repo().sales().createSale(rub(1000), Money::zero, Money::zero, "", t.cashierId,
                                                   t.cart({{productId, quantity}}));
                   },
                   "SELECT qty FROM sale_items ORDER BY id DESC LIMIT 1"});
    out.push_back({"return",
                   [](TypedQuantitiesTest& t, std::int64_t productId, double quantity) {
                       t.repo().returns().returnSaleItems(
                           t.cashierId, {{.quantity = quantity, .saleItemId = t.lineOf(productId)}}, t.saleId);
                   },
                   "SELECT qty FROM sale_return_items ORDER BY id DESC LIMIT 1"});
    out.push_back({"opening stock",
                   [](TypedQuantitiesTest& t, std::int64_t productId, double quantity) {
                       t.addProduct("Ещё один", t.product(productId).unit(), quantity);
                   },
                   "SELECT stock FROM products ORDER BY id DESC LIMIT 1"});
    return out;
}

TEST_F(TypedQuantitiesTest, AFractionOfAGoodCountedInPiecesIsRefusedWhereverItWouldBeStored) {
    const struct {
        std::int64_t productId;
        const char* refusal;
    } units[] = {
        {coffeeId, "Количество в шт — только целое число"},
        {boxId, "Количество в Упак. — только целое число"},
    };
    const std::vector<std::int64_t> before = footprint();
    for (const Way& way : ways()) {
        for (const auto& unit : units) {
            for (const double fraction : {0.5, 2.7, 1.25, 1.999}) {
                SCOPED_TRACE(std::string(way.name) + " " + std::to_string(fraction) + " " + unit.refusal);
                EXPECT_EQ(refusal([&] { way.store(*this, unit.productId, fraction); }), unit.refusal);
            }
        }
    }
    EXPECT_EQ(footprint(), before);
}

TEST_F(TypedQuantitiesTest, AWeighedGoodTakesItsGramsAndAPieceGoodItsWholePiecesEverywhere) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.name);
        // Goods for every way, whatever the count before left.
        repo().documents().createDocument({{.cost = rub(60), .product = product(cheeseId), .quantity = 5},
                                           {.cost = rub(60), .product = product(coffeeId), .quantity = 5}},
                                          "", std::nullopt, std::nullopt, "receipt");
        for (const auto& [productId, quantity] : {std::pair{cheeseId, 0.45}, std::pair{coffeeId, 1.0}}) {
            ASSERT_EQ(refusal([&] { way.store(*this, productId, quantity); }), "(accepted)") << quantity;
            EXPECT_EQ(db().scalar(way.stored).real(), quantity);
        }
    }
}

// A line of goods counted in pieces that an older version sold in a fraction comes back as it was
// sold, so that the sale can still be returned; a fraction of it is no piece.
TEST_F(TypedQuantitiesTest, TheRestOfAPieceLineSoldInAFractionComesBackWhole) {
    const std::int64_t older = sellForCash({{cheeseId, 0.7}}).id();
    db().execute("UPDATE products SET unit = 'шт' WHERE id = ?", {cheeseId});
    const std::int64_t line = count("SELECT id FROM sale_items WHERE sale_id = ?", {older});
    EXPECT_EQ(
        refusal([&] { repo().returns().returnSaleItems(cashierId, {{.quantity = 0.5, .saleItemId = line}}, older); }),
        "Количество в шт — только целое число");
    repo().returns().returnSale(older, cashierId);
    EXPECT_EQ(db().scalar("SELECT returned_qty FROM sale_items WHERE id = ?", {line}).real(), 0.7);
}

}  // namespace
}  // namespace kavro
