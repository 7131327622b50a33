/*
 * Checks that a cart item's gross money is price times quantity rounded half up to whole kopecks,
 * that the total equals the gross, and that copyWith makes a new item with another quantity. The
 * original item is left as it was.
 */
#include "domain/models/cart_item.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

// A product with only id, name and price, enough for the money checks.
Product priced(std::int64_t kopecks) {
    return Product({.id = 1, .name = "Товар", .priceMoney = Money::fromMinor(kopecks)});
}

TEST(CartItemTest, GrossIsPriceTimesQuantityRoundedHalfUp) {
    const struct {
        std::int64_t price;
        double quantity;
        std::int64_t gross;
    } cases[] = {
        {1999, 1.5, 2999},                      // 2998.5 kopecks
        {1999, 1.0, 1999}, {1000, 0.333, 333},  // 333.0
        {100, 0.285, 29},                       // 28.5 in exact arithmetic, a hair below it in doubles
        {101, 0.5, 51},                         // 50.5
        {100, 0.0, 0},
    };
    for (const auto& c : cases) {
        const CartItem item(priced(c.price), c.quantity);
        EXPECT_EQ(item.grossMoney(), Money::fromMinor(c.gross)) << c.price << " x " << c.quantity;
        EXPECT_EQ(item.totalMoney(), item.grossMoney());
    }
}

TEST(CartItemTest, CopyWithKeepsTheProductAndLeavesTheOriginal) {
    const CartItem item(priced(1999), 1.0);
    // The copy keeps the price, so 3 × 1999 = 5997.
    const CartItem more = item.copyWith(3.0);
    EXPECT_DOUBLE_EQ(item.quantity(), 1.0);
    EXPECT_DOUBLE_EQ(more.quantity(), 3.0);
    EXPECT_EQ(more.product().id(), 1);
    EXPECT_EQ(more.grossMoney(), Money::fromMinor(5997));
}

}  // namespace
}  // namespace kavro
