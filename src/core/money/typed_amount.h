#pragma once

#include "core/money/money.h"

namespace kavro {

// The largest amount a person may type anywhere: a price, a payment, cash moved, an expense. A
// billion roubles is beyond anything a small shop handles, and the totals, balances and SQL sums
// of such amounts stay far from the int64 limit.
inline constexpr Money kMaxTypedAmount = Money::fromMinor(100'000'000'000);

// Refuses an amount beyond kMaxTypedAmount either way with
// "Сумма не может быть больше 1 000 000 000,00 ₽"; every entry point of a typed amount calls
// it.
void requireTypedAmount(Money amount);

}  // namespace kavro
