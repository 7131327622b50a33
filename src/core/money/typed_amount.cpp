/*
 * Checks a typed amount against kMaxTypedAmount in both directions and refuses it with a
 * FormatException.
 */
#include "core/money/typed_amount.h"

#include "core/errors/format_exception.h"

namespace kavro {

void requireTypedAmount(Money amount) {
    if (amount > kMaxTypedAmount || amount < -kMaxTypedAmount) {
        throw FormatException("Сумма не может быть больше " + kMaxTypedAmount.toString());
    }
}

}  // namespace kavro
