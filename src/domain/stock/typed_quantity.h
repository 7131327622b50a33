#pragma once

namespace kavro {

// The largest quantity a person may type for stock: a billion units is beyond any shop, and costs
// and stock values of such quantities stay within kopecks' range.
inline constexpr double kMaxTypedQuantity = 1e9;
// The smallest quantity the screens show (three decimals): anything less would be stored, costed
// and summed while every screen shows it as nothing.
inline constexpr double kSmallestTypedQuantity = 0.001;

// Refuses a quantity that is not a number ("Количество должно быть числом"), one above zero but
// below kSmallestTypedQuantity ("Количество должно быть не меньше 0,001"), and one beyond
// kMaxTypedQuantity either way, the infinities included ("Количество не может быть больше
// 1 000 000 000", "… меньше -1 000 000 000"): whatever passes is a finite number in range.
// Zero and the sign are left to the caller, whose refusal names what it is.
void requireTypedQuantity(double quantity);

}  // namespace kavro
