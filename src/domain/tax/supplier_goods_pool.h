#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/money/money.h"

namespace kavro {

// The money actually paid to each supplier, and the walk that decides which posted receipts it
// covers. Goods whose receipt is covered count as paid goods, a recognised expense.
class SupplierGoodsPool {
public:
    struct Receipt {
        std::int64_t id = 0;
        std::int64_t supplierId = 0;
        Money total{};
    };

    // A supplier payment by its stored kind: payments and advances (and any unlisted kind, which
    // reads as a payment) fill the pool, a refund is money back and empties it, and an adjustment
    // is no payment at all: a positive one means the shop owes more, not that it paid.
    void add(std::int64_t supplierId, std::string_view kind, Money amount);

    Money remaining(std::int64_t supplierId) const;

    // Walks the receipts in the order given (by date); a receipt the supplier's remaining pool
    // covers whole is paid and taken from the pool, any other is left unpaid and the walk goes on,
    // so a later, smaller receipt may be paid while an earlier, larger one is not.
    std::unordered_set<std::int64_t> pay(const std::vector<Receipt>& receipts);

private:
    std::unordered_map<std::int64_t, Money> pools_;
};

}  // namespace kavro
