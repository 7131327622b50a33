/*
 * Checks SupplierGoodsPool, which keeps a money balance per supplier and decides which goods
 * receipts that balance pays for. add() changes a supplier's balance according to the kind of
 * entry. pay() goes through the receipts in the order given, pays and deducts each one its
 * supplier's balance covers whole, and skips the rest. remaining() reports what is left.
 */
#include "domain/tax/supplier_goods_pool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace kavro {
namespace {

// Whole roubles as kopecks.
constexpr Money rub(std::int64_t roubles) { return Money::fromMinor(roubles * 100); }

struct Payment {
    std::int64_t supplier;
    const char* kind;
    Money amount;
};

// pay() yields the paid receipt ids. They are sorted so cases compare regardless of the order
// pay() reports them in.
std::vector<std::int64_t> paidIds(const std::vector<Payment>& payments,
                                  const std::vector<SupplierGoodsPool::Receipt>& receipts) {
    SupplierGoodsPool pool;
    // "payment", "advance" and unlisted kinds add to the balance and "refund" subtracts.
    // "adjustment" changes nothing in either direction.
    for (const Payment& p : payments) pool.add(p.supplier, p.kind, p.amount);
    const auto paid = pool.pay(receipts);
    std::vector<std::int64_t> ids(paid.begin(), paid.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(SupplierGoodsPool, OnlyReceiptsCoveredWholeArePaidInDateOrder) {
    using Ids = std::vector<std::int64_t>;
    const struct {
        const char* scenario;
        std::vector<Payment> payments;
        std::vector<SupplierGoodsPool::Receipt> receipts;
        Ids paid;
    } cases[] = {
        {"150 over 100, 80, 50: the first and the third",
         {{1, "payment", rub(150)}},
         {{10, 1, rub(100)}, {11, 1, rub(80)}, {12, 1, rub(50)}},
         Ids{10, 12}},
        {"a later, smaller receipt before an earlier, larger one",
         {{1, "payment", rub(70)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}},
         Ids{11}},
        {"exactly covered", {{1, "advance", rub(100)}}, {{10, 1, rub(100)}}, Ids{10}},
        {"one kopeck short", {{1, "payment", Money::fromMinor(9'999)}}, {{10, 1, rub(100)}}, Ids{}},
        {"each supplier's own pool",
         {{1, "payment", rub(100)}, {2, "payment", rub(30)}},
         {{10, 2, rub(100)}, {11, 1, rub(100)}},
         Ids{11}},
        {"payments and advances add up",
         {{1, "payment", rub(60)}, {1, "advance", rub(40)}},
         {{10, 1, rub(100)}},
         Ids{10}},
        {"an unlisted kind counts as a payment", {{1, "cash", rub(100)}}, {{10, 1, rub(100)}}, Ids{10}},
        {"a refund is money back", {{1, "payment", rub(100)}, {1, "refund", rub(1)}}, {{10, 1, rub(100)}}, Ids{}},
        {"a positive adjustment is no payment",
         {{1, "payment", rub(60)}, {1, "adjustment", rub(40)}},
         {{10, 1, rub(100)}},
         Ids{}},
        {"a negative adjustment takes nothing back",
         {{1, "payment", rub(100)}, {1, "adjustment", rub(-40)}},
         {{10, 1, rub(100)}},
         Ids{10}},
        {"no payments at all", {}, {{10, 1, rub(100)}}, Ids{}},
    };
    // For 150 over 100, 80 and 50: 100 is paid leaving 50, 80 does not fit and is skipped, and 50
    // fits. A receipt that does not fit never blocks a later, smaller one.
    for (const auto& c : cases) EXPECT_EQ(paidIds(c.payments, c.receipts), c.paid) << c.scenario;
}

TEST(SupplierGoodsPool, PaidReceiptsAreTakenFromThePool) {
    SupplierGoodsPool pool;
    pool.add(1, "payment", rub(150));
    pool.add(1, "refund", rub(20));
    EXPECT_EQ(pool.remaining(1), rub(130));
    // After 150 − 20 = 130, receipt 10 takes 100 and receipt 11 at 40 no longer fits, leaving 30.
    pool.pay({{10, 1, rub(100)}, {11, 1, rub(40)}});
    EXPECT_EQ(pool.remaining(1), rub(30));
    // A supplier that was never added has a zero balance.
    EXPECT_EQ(pool.remaining(2), Money::zero);
}

}  // namespace
}  // namespace kavro
