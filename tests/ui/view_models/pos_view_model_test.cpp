/*
 * Tests PosViewModel, the till's cart and sale actions. Cart edits (add, setQuantity,
 * setTypedQuantity, addByBarcode, clear) act at once and emit changed only when the cart actually
 * changes; a refused edit throws a FormatException or a refusal message and leaves the cart as it
 * was. The stock carried by the product bounds each line, and a counted unit only takes whole
 * quantities. Paged product search is read off the UI thread through the fixture's reads, while
 * checkout and cash moves are written synchronously, and a completed sale also makes the inventory
 * view model reload off the UI thread.
 */
#include <QSignalSpy>
#include <optional>

#include "core/errors/format_exception.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

using PosViewModelTest = TillViewModelFixture;

std::vector<std::pair<std::string, double>> lines(const PosViewModel& pos) {
    // Each cart line as its product name and quantity, in cart order.
    std::vector<std::pair<std::string, double>> result;
    for (const CartItem& item : pos.cart()) result.emplace_back(item.product().name(), item.quantity());
    return result;
}

TEST_F(PosViewModelTest, AddingKeepsOneLinePerProductInTheOrderFirstAdded) {
    QSignalSpy changed(pos.get(), &PosViewModel::changed);
    pos->add(product(teaId));
    pos->add(product(coffeeId));
    pos->add(product(teaId));
    // Tea is 150 ₽ and coffee 200 ₽, so 2 × 150 + 200 = 500 ₽.
    EXPECT_EQ(lines(*pos), (std::vector<std::pair<std::string, double>>{{"Чай чёрный", 2}, {"Кофе молотый", 1}}));
    EXPECT_EQ(pos->totalMoney(), rub(500));
    EXPECT_DOUBLE_EQ(pos->total(), 500.0);
    // Each add emits once, including the one that only raised tea's quantity.
    EXPECT_EQ(changed.count(), 3);

    pos->clear();
    EXPECT_TRUE(pos->cart().empty());
    EXPECT_EQ(pos->totalMoney(), Money::zero);
    // clear emits once more.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(PosViewModelTest, TheStockCarriedByTheProductLimitsTheQuantity) {
    struct Case {
        double stock;
        const char* unit;
        int accepted;
        const char* message;
    };
    // The accepted adds succeed and the next add is refused, with the stock in the product's unit
    // in the message, for example 2 kg taken of 2,50 kg and the third kilogram refused.
    const Case cases[] = {
        {1, "шт", 1, "В наличии только 1 шт"},
        {2.5, "кг", 2, "В наличии только 2,50 кг"},
        {0, "шт", 0, "В наличии только 0 шт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        pos->clear();
        // The message is folded into the name so each case adds a distinct product.
        const Product item = addProduct(std::string("Товар ") + c.message, rub(10), c.stock, {}, c.unit);
        for (int i = 0; i < c.accepted; ++i) pos->add(item);
        QSignalSpy changed(pos.get(), &PosViewModel::changed);
        try {
            pos->add(item);
            ADD_FAILURE() << "accepted";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused add emits nothing and leaves the line at the accepted quantity, or no line
        // when stock is zero.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(pos->cart().size(), c.accepted == 0 ? 0u : 1u);
        if (c.accepted > 0) {
            EXPECT_EQ(pos->cart().front().quantity(), c.accepted);
        }
    }
}

TEST_F(PosViewModelTest, SetQuantityReplacesRemovesOrRefusesAboveTheLineStock) {
    pos->add(product(coffeeId));  // stock 5
    QSignalSpy changed(pos.get(), &PosViewModel::changed);

    // Setting exactly the line's stock of 5 is taken.
    pos->setQuantity(coffeeId, 5);
    EXPECT_EQ(pos->cart().front().quantity(), 5);
    // 5.5 is above the stock, so it is refused and the line keeps 5.
    EXPECT_THROW(pos->setQuantity(coffeeId, 5.5), FormatException);
    EXPECT_EQ(pos->cart().front().quantity(), 5);
    // A product not in the cart is ignored without a signal: the count is still 1.
    pos->setQuantity(teaId, 3);  // not in the cart
    EXPECT_EQ(changed.count(), 1);

    // Zero and negative quantities remove the line.
    pos->setQuantity(coffeeId, 0);
    EXPECT_TRUE(pos->cart().empty());
    pos->add(product(coffeeId));
    pos->setQuantity(coffeeId, -1);
    EXPECT_TRUE(pos->cart().empty());
    // The set to 5, the removal at zero, the re-add and the removal at −1 make four changes.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(PosViewModelTest, AWeighedGoodIsSoldByItsWeightAndACountedOneInWholes) {
    // The last 0,45 кг of a cheese comes in whole and is weighed down; a piece good takes no
    // fraction of a piece.
    const Product cheese = addProduct("Сыр российский", rub(1000), 0.45, {}, "кг");
    // Only 0,45 kg is left, so the add takes 0,45 instead of 1: 1000 × 0,45 = 450 ₽.
    pos->add(cheese);
    EXPECT_EQ(lines(*pos), (std::vector<std::pair<std::string, double>>{{"Сыр российский", 0.45}}));
    EXPECT_EQ(pos->totalMoney(), rub(450));
    pos->setQuantity(cheese.id(), 0.3);
    // 1000 × 0,3 = 300 ₽.
    EXPECT_EQ(pos->totalMoney(), rub(300));

    struct Case {
        const char* unit;
        double typed;
        const char* refusal;  // none: taken
    };
    // Kilograms and litres take fractions; pieces and packs accept only whole numbers.
    const Case cases[] = {
        {"кг", 2.35, nullptr},
        {"л", 0.5, nullptr},
        {"шт", 2, nullptr},
        {"шт", 1.5, "Количество в шт — только целое число"},
        {"упак.", 0.5, "Количество в упак. — только целое число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.typed));
        pos->clear();
        const Product item = addProduct(std::string("Товар в ") + c.unit, rub(10), 5, {}, c.unit);
        pos->add(item);
        if (c.refusal == nullptr) {
            pos->setQuantity(item.id(), c.typed);
            EXPECT_EQ(pos->cart().front().quantity(), c.typed);
            continue;
        }
        QSignalSpy changed(pos.get(), &PosViewModel::changed);
        try {
            pos->setQuantity(item.id(), c.typed);
            ADD_FAILURE() << "accepted";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        EXPECT_EQ(changed.count(), 0);
        // A refused quantity leaves the line at the 1 it was added with.
        EXPECT_EQ(pos->cart().front().quantity(), 1);
    }
    // A piece good with less than one left is still refused.
    pos->clear();
    // Even the add is refused when a piece good has under one piece in stock.
    EXPECT_THROW(pos->add(addProduct("Последняя половина", rub(10), 0.5, {}, "шт")), FormatException);
    EXPECT_TRUE(pos->cart().empty());
}

TEST_F(PosViewModelTest, ATypedQuantityIsReadWholeOrRefused) {
    struct Case {
        const char* unit;
        const char* typed;
        double taken;         // the line's quantity afterwards
        const char* refusal;  // none: taken
    };
    // Typed text is parsed: a comma or a dot as the decimal mark, spaces trimmed and skipped as
    // digit groups, a value rounded to three decimals, and anything else refused.
    const Case cases[] = {
        {"кг", "0,4567", 0.457, nullptr},  // to the gram, as the line shows it and the sale stores it
        {"кг", " 1 250.5 ", 1250.5, nullptr},
        {"кг", "0,3 кг", 1, "Введите количество числом"},
        {"кг", "0,0004", 1, "Количество должно быть не меньше 0,001"},
        // Nothing typed at or below zero takes the line off: the line has its own button for that.
        {"кг", "-0,5", 1, "Количество должно быть больше нуля"},
        {"шт", "-1", 1, "Количество должно быть больше нуля"},
        {"шт", "0", 1, "Количество должно быть больше нуля"},
        {"шт", "3", 3, nullptr},
        {"шт", "1,5", 1, "Количество в шт — только целое число"},
        {"шт", "2О", 1, "Количество в шт — только целое число"},
        {"упак.", "пять", 1, "Количество в упак. — только целое число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.typed);
        pos->clear();
        // A stock of 2000 keeps every case, including 1250.5, below the stock bound.
        const Product item = addProduct(std::string("Товар в ") + c.unit, rub(10), 2000, {}, c.unit);
        pos->add(item);
        QSignalSpy changed(pos.get(), &PosViewModel::changed);
        if (c.refusal == nullptr) {
            pos->setTypedQuantity(item.id(), c.typed);
        } else {
            // Unlike setQuantity, a typed zero or negative is refused rather than taking the line
            // off.
            EXPECT_EQ(TillFixture::refusal([&] { pos->setTypedQuantity(item.id(), c.typed); }), c.refusal);
        }
        // A taken value emits once; a refusal emits nothing and leaves the line at 1.
        EXPECT_EQ(changed.count(), c.refusal == nullptr ? 1 : 0);
        EXPECT_DOUBLE_EQ(pos->cart().front().quantity(), c.taken);
    }
}

TEST_F(PosViewModelTest, ABarcodeIsTrimmedAndAnUnknownOneIsNotFound) {
    addProduct("Молоко 3,2%", rub(89), 4, "4601234567890");
    // Spaces and a tab around the code are trimmed before the lookup.
    pos->addByBarcode("  4601234567890\t");
    EXPECT_EQ(lines(*pos), (std::vector<std::pair<std::string, double>>{{"Молоко 3,2%", 1}}));
    EXPECT_EQ(TillFixture::refusal([&] { pos->addByBarcode("4609999999999"); }), "Товар не найден");
    // An empty code is reported as not found as well.
    EXPECT_EQ(TillFixture::refusal([&] { pos->addByBarcode(""); }), "Товар не найден");
    EXPECT_EQ(pos->cart().size(), 1u);
}

TEST_F(PosViewModelTest, ProductsComeInPagesWithTheListingCount) {
    for (int i = 0; i < 7; ++i) addProduct("Печенье " + std::to_string(i), rub(50), 3);
    // Each call reads one page through the reads; the receiver lives only for this call.
    const auto page = [&](const std::string& text, std::int64_t offset, int limit) {
        QObject receiver;
        std::optional<ProductPage> read;
        pos->searchPage(text, &receiver,
                        PageRead{.offset = offset, .limit = limit, .deliver = [&](ProductPage got) { read = got; }});
        // Nothing is delivered during searchPage itself, only once the worker has finished.
        EXPECT_FALSE(read) << "read on the UI thread";
        reads->waitIdle();
        return read.value_or(ProductPage{});
    };
    const ProductPage first = page("печенье", 0, 5);
    const ProductPage second = page("печенье", 5, 5);
    // The total counts the whole listing, 7 biscuits, while the page holds at most the limit.
    EXPECT_EQ(first.total, 7);
    EXPECT_EQ(first.products.size(), 5u);
    EXPECT_EQ(second.products.size(), 2u);
    // Offset 5 with limit 5 leaves the last 2 of 7.
    EXPECT_EQ(second.products.back().name(), "Печенье 6");
    // Empty text lists everything: 7 biscuits plus the fixture's 2 products.
    EXPECT_EQ(page("", 0, 100).total, 9);
    // searchProducts returns its list directly to the caller.
    EXPECT_EQ(pos->searchProducts("чай").size(), 1u);
}

TEST_F(PosViewModelTest, ACompletedSaleEmptiesTheCartAndReloadsTheInventory) {
    pos->add(product(teaId));
    pos->add(product(teaId));
    QSignalSpy changed(pos.get(), &PosViewModel::changed);
    QSignalSpy inventoryChanged(inventory.get(), &InventoryViewModel::changed);

    // Two teas cost 300 ₽, so 100 ₽ is short and the message names the amount required.
    EXPECT_EQ(TillFixture::refusal([&] { pos->checkout(rub(100), Money::zero, Money::zero, "", cashier()); }),
              "Недостаточно оплаты: требуется 300,00\u00A0₽");
    // The refusal leaves the cart and emits no signal in either view model.
    EXPECT_EQ(pos->cart().size(), 1u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inventoryChanged.count(), 0);

    const Sale sale = pos->checkout(rub(500), Money::zero, Money::zero, "", cashier());
    EXPECT_EQ(sale.totalMoney(), rub(300));
    // 500 − 300 = 200 ₽ of change.
    EXPECT_EQ(sale.changeDueMoney(), rub(200));
    EXPECT_TRUE(pos->cart().empty());
    // The sale empties the cart with one changed.
    EXPECT_EQ(changed.count(), 1);
    // The inventory is read again off the UI thread.
    reads->waitIdle();
    EXPECT_EQ(inventoryChanged.count(), 1);
    const auto& products = *inventory->products();
    const auto tea = std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.id() == teaId; });
    ASSERT_NE(tea, products.end());
    // The fixture's 10 teas less the 2 sold leave 8.
    EXPECT_EQ(tea->stock(), 8);
}

TEST_F(PosViewModelTest, ADiscountNeedsTheRightToGiveOne) {
    pos->add(product(coffeeId));
    // A cashier with only the sell right is refused a discount, and no sale row is written.
    EXPECT_EQ(TillFixture::refusal([&] { pos->checkout(rub(180), Money::zero, rub(20), "Акция", cashier("sell")); }),
              "Нет права на скидку");
    EXPECT_EQ(pos->cart().size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);

    const Sale sale = pos->checkout(rub(180), Money::zero, rub(20), "Акция", cashier("sell,give_discount"));
    // With the right, 200 ₽ less the 20 ₽ discount is 180 ₽.
    EXPECT_EQ(sale.totalMoney(), rub(180));
}

TEST_F(PosViewModelTest, CashMovesOnlyWithTheCashRightAndWithinTheDrawer) {
    QSignalSpy changed(pos.get(), &PosViewModel::changed);
    // Without the cash right the deposit is refused and the drawer stays at zero.
    EXPECT_EQ(TillFixture::refusal([&] { pos->moveCash(rub(100), cashier("sell"), "", "deposit"); }),
              "Нет права на операции с наличными");
    EXPECT_EQ(pos->cash().at("onHand"), Money::zero);

    const Employee cashRight = cashier("sell,cash");
    pos->moveCash(rub(1000), cashRight, "Размен", "deposit");
    EXPECT_EQ(pos->cash().at("onHand"), rub(1000));
    // Collecting 1500 ₽ from a drawer of 1000 ₽ is refused, and the message gives what the drawer
    // holds.
    EXPECT_EQ(TillFixture::refusal([&] { pos->moveCash(rub(1500), cashRight, "", "collection"); }),
              "В кассе только 1\u00A0000,00\u00A0₽");
    // A zero amount is refused.
    EXPECT_EQ(TillFixture::refusal([&] { pos->moveCash(Money::zero, cashRight, "", "collection"); }), "Введите сумму");
    pos->moveCash(rub(400), cashRight, "", "collection");
    // 1000 − 400 = 600 ₽.
    EXPECT_EQ(pos->cash().at("onHand"), rub(600));
    // Only the two accepted moves emit changed.
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace kavro::test
