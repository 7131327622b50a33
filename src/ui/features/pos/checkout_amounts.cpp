/*
 * Turns the checkout fields into the figures the dialog shows and completes with: the discount
 * comes off the cart total, card pays all of it, mixed takes the cashless part as typed, and cash
 * covers the rest.
 */
#include "ui/features/pos/checkout_amounts.h"

#include <algorithm>

#include "ui/core/formatters/formatters.h"

namespace kavro {

CheckoutAmounts CheckoutAmounts::compute(const QString& mode, Money cartTotal, const QString& cashText,
                                         const QString& cashlessText, const QString& discountText, bool mayDiscount) {
    const bool card = mode == QLatin1String("card");
    CheckoutAmounts a;
    const auto typed = [&a](const QString& text) {
        const std::optional<Money> amount = typedMoney(text);
        if (!amount) a.readable = false;
        return amount.value_or(Money::zero);
    };
    a.cartTotal = cartTotal;
    a.discount = mayDiscount ? typed(discountText) : Money::zero;
    a.totalDue = cartTotal - a.discount;
    a.cashless = card ? a.totalDue : (mode == QLatin1String("mixed") ? typed(cashlessText) : Money::zero);
    a.cashReceived = card ? Money::zero : typed(cashText);
    // Example: due 1000, cashless 300, cash 1000 gives cash due 700 and change 300; cashless above
    // the due clamps cash due at zero.
    a.cashDue = std::max(a.totalDue - a.cashless, Money::zero);
    a.change = card ? Money::zero : std::max(a.cashReceived - a.cashDue, Money::zero);
    return a;
}

}  // namespace kavro
