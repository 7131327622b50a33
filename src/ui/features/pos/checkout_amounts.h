#pragma once

#include <QString>

#include "core/money/money.h"

namespace kavro {

// What the checkout dialog shows and completes with, from the cart total and the fields as
// typed. Typed amounts that do not read count as zero; the repository refuses what is short.
struct CheckoutAmounts {
    Money cartTotal;
    Money discount;
    // Cart total less discount; negative when the discount is larger, which the sale refuses.
    Money totalDue;
    Money cashless;
    Money cashReceived;
    Money cashDue;
    Money change;

    // mode is "cash", "card" or "mixed"; without the right to give one the discount is zero.
    static CheckoutAmounts compute(const QString& mode, Money cartTotal, const QString& cashText,
                                   const QString& cashlessText, const QString& discountText, bool mayDiscount);
};

}  // namespace kavro
