#include "data/repositories/shared/summed_kopecks.h"

#include <cmath>
#include <cstdint>

#include "core/sql/sql_value.h"

namespace kavro {

Money summedKopecks(const SqlValue& value) {
    if (value.isInteger()) return Money::fromMinor(value.integer());
    if (value.isReal()) {
        // A TOTAL beyond what Money holds (kopecks written past the typed bounds) is refused like
        // any other sum too large, never wrapped.
        const double rounded = std::round(value.real());
        if (!(std::abs(rounded) < 9.2e18)) throw MoneyOverflow();
        return Money::fromMinor(static_cast<std::int64_t>(rounded));
    }
    return Money::zero;
}

}  // namespace kavro
