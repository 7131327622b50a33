/*
 * Entries are gathered unbalanced, then sorted stably by date once and given running balances from
 * the opening amount.
 */
#include "data/repositories/shared/statement_entries.h"

#include <algorithm>
#include <utility>

namespace kavro {

void StatementEntries::add(Instant date, std::string title, std::string reference, Money raises, Money lowers) {
    entries_.push_back({date, std::move(title), std::move(reference), raises, lowers, Money::zero});
}

std::vector<StatementEntries::Entry> StatementEntries::balanced(Money opening) && {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
    Money balance = opening;
    for (Entry& entry : entries_) {
        // Example: opening 0, an entry raising 500 and then one lowering 200 give balances 500 and
        // 300.
        balance += entry.raises - entry.lowers;
        entry.balance = balance;
    }
    return std::move(entries_);
}

}  // namespace kavro
