/*
 * Bounds dates typed by a person between local 1 January 2000 and the end of the day one year
 * after now, throwing FormatException outside that range.
 */
#include "core/time/typed_date.h"

#include <ctime>

#include "core/errors/format_exception.h"

namespace kavro {

Instant earliestTypedDate() { return localInstant(2000, 1, 1); }

Instant yearAfter(Instant instant) {
    const std::tm tm = localTime(instant);
    // Day plus one relies on mktime's normalization: 31 December 2024 gives day 32 of December
    // 2025, which is 1 January 2026.
    return localInstant(tm.tm_year + 1900 + 1, tm.tm_mon + 1, tm.tm_mday + 1);
}

void requireTypedDate(Instant date, const AppClock& clock) {
    if (date < earliestTypedDate() || date >= yearAfter(clock.now())) {
        throw FormatException("Дата должна быть не раньше 01.01.2000 и не позже чем через год");
    }
}

}  // namespace kavro
