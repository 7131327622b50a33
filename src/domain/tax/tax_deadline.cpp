#include "domain/tax/tax_deadline.h"

#include "core/time/app_clock.h"

namespace kavro {

std::int64_t TaxDeadline::daysLeft() const {
    const AppClock clock;
    // Truncated toward zero, as integer division does.
    return (clock.startOfDay(f_.date) - clock.today()) / 86400;
}

}  // namespace kavro
