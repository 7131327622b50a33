/*
 * Checks a typed quantity; NaN is checked first because it fails every comparison and would pass
 * all three range checks below.
 */
#include "domain/stock/typed_quantity.h"

#include <cmath>

#include "core/errors/format_exception.h"

namespace kavro {

void requireTypedQuantity(double quantity) {
    if (std::isnan(quantity)) throw FormatException("Количество должно быть числом");
    // 0.0005 is refused, but zero and negatives are not checked here, so -0.0005 passes this
    // check.
    if (quantity > 0 && quantity < kSmallestTypedQuantity) {
        throw FormatException("Количество должно быть не меньше 0,001");
    }
    // Positive infinity is refused here and negative infinity on the next line.
    if (quantity > kMaxTypedQuantity) throw FormatException("Количество не может быть больше 1 000 000 000");
    if (quantity < -kMaxTypedQuantity) throw FormatException("Количество не может быть меньше -1 000 000 000");
}

}  // namespace kavro
