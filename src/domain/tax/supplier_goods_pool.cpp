/*
 * Keeps a running balance of the money paid to each supplier: add fills it, pay draws it down and
 * remaining reads it without creating an entry. All payments must be added before pay, and a
 * second pay draws only on what the first one left.
 */
#include "domain/tax/supplier_goods_pool.h"

namespace kavro {

void SupplierGoodsPool::add(std::int64_t supplierId, std::string_view kind, Money amount) {
    if (kind == "adjustment") return;
    // A payment of 1000 followed by a refund of 300 leaves 700.
    pools_[supplierId] += kind == "refund" ? -amount : amount;
}

Money SupplierGoodsPool::remaining(std::int64_t supplierId) const {
    const auto it = pools_.find(supplierId);
    return it == pools_.end() ? Money::zero : it->second;
}

std::unordered_set<std::int64_t> SupplierGoodsPool::pay(const std::vector<Receipt>& receipts) {
    std::unordered_set<std::int64_t> paid;
    for (const Receipt& receipt : receipts) {
        // A supplier with no payments gets a zero entry here, and a zero-total receipt still
        // counts as covered, since the pool is not less than it.
        Money& pool = pools_[receipt.supplierId];
        if (pool < receipt.total) continue;
        pool -= receipt.total;
        paid.insert(receipt.id);
    }
    return paid;
}

}  // namespace kavro
