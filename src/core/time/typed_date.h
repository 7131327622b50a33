#pragma once

#include "core/time/app_clock.h"
#include "core/time/period.h"

namespace kavro {

// Local midnight of 1 January 2000: the program keeps no business older than that.
Instant earliestTypedDate();
// The end of the local day one calendar year after the day holding the instant (exclusive).
Instant yearAfter(Instant instant);

// Refuses a date a person gave an operation (a payment, an expense, a contract, a patent, a
// contribution) that lies before 01.01.2000 or after the day one year from today, with
// «Дата должна быть не раньше 01.01.2000 и не позже чем через год». Every such operation calls it
// before anything is written, so a stored date always stays a date of this century.
void requireTypedDate(Instant date, const AppClock& clock = AppClock());

}  // namespace kavro
