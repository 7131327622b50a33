#pragma once

#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// The operations of a partner's statement as they are collected, put in date order with the
// running balance; the supplier and the customer statements build their lines from it.
class StatementEntries {
public:
    struct Entry {
        Instant date = 0;
        std::string title{};
        std::string reference{};
        Money raises{};   // adds to what is owed
        Money lowers{};   // takes off it
        Money balance{};  // after the entry, once balanced
    };

    void add(Instant date, std::string title, std::string reference, Money raises, Money lowers);
    // By date, entries of the same instant in the order they were added, each with the balance
    // after it counted from the opening.
    std::vector<Entry> balanced(Money opening) &&;

private:
    std::vector<Entry> entries_;
};

}  // namespace kavro
