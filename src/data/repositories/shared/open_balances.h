#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/money/money.h"

namespace kavro {

// The accounts of the partners (in list order) whose balance is not zero, largest balance first,
// equal balances in list order; a partner without sums has nothing open. The supplier and the
// customer debt lists share it.
template <typename Partner, typename Sums, typename MakeAccount>
auto openBalances(const std::vector<Partner>& partners, const std::unordered_map<std::int64_t, Sums>& sums,
                  MakeAccount makeAccount) {
    using Account = decltype(makeAccount(partners.front(), sums.begin()->second));
    std::vector<Account> open;
    for (const Partner& partner : partners) {
        const auto it = sums.find(partner.id());
        if (it == sums.end()) continue;
        Account account = makeAccount(partner, it->second);
        if (account.balanceMoney() != Money::zero) open.push_back(std::move(account));
    }
    std::stable_sort(open.begin(), open.end(),
                     [](const Account& a, const Account& b) { return a.balanceMoney() > b.balanceMoney(); });
    return open;
}

}  // namespace kavro
