#pragma once

#include <string>

#include "core/time/period.h"

namespace kavro {

// How the report delivery writes dates and moments (local time).

// "yyyy-MM-dd", as in the attached file's name.
std::string deliveryFileDay(Instant instant);
// "from — to" of two days.
std::string deliveryPeriodLabel(Instant first, Instant last);

}  // namespace kavro
