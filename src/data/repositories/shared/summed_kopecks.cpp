#include "data/repositories/shared/summed_kopecks.h"

#include <cmath>
#include <cstdint>

#include "core/sql/sql_value.h"

namespace kavro {

Money summedKopecks(const SqlValue& value) {
    if (value.isInteger()) return Money::fromMinor(value.integer());
    if (value.isReal()) return Money::fromMinor(static_cast<std::int64_t>(std::llround(value.real())));
    return Money::zero;
}

}  // namespace kavro
