#pragma once

namespace kavro {

// The largest quantity a person may type for stock: a billion units is beyond any shop, and costs
// and stock values of such quantities stay within kopecks' range.
inline constexpr double kMaxTypedQuantity = 1e9;

// Refuses a quantity that is not a number ("Количество должно быть числом") or above
// kMaxTypedQuantity, infinity included ("Количество не может быть больше 1 000 000 000").
// Negative quantities are left to the caller, whose refusal names what it is.
void requireTypedQuantity(double quantity);

}  // namespace kavro
