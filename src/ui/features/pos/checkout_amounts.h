#pragma once

#include <QString>

#include "core/money/money.h"

namespace kavro {

// What the checkout dialog shows and completes with, from the cart total and the fields as
// typed. An empty field is zero; the repository refuses what is short.
struct CheckoutAmounts {
    Money cartTotal;
    Money discount;
    // Cart total less discount; negative when the discount is larger, which the sale refuses.
    Money totalDue;
    Money cashless;
    Money cashReceived;
    Money cashDue;
    Money change;
    // False when a field in play holds text that reads as no amount: the figures count it as
    // zero while it is being typed, and the sale is refused until it reads.
    bool readable = true;

    // mode is "cash", "card" or "mixed"; without the right to give one the discount is zero.
    static CheckoutAmounts compute(const QString& mode, Money cartTotal, const QString& cashText,
                                   const QString& cashlessText, const QString& discountText, bool mayDiscount);
};

}  // namespace kavro
