#pragma once

#include <string>

#include "core/time/period.h"

namespace kavro {

// How the report delivery writes dates and moments (local time).

// "dd.MM.yyyy".
std::string deliveryDay(Instant instant);
// "yyyy-MM-dd", as in the attached file's name.
std::string deliveryFileDay(Instant instant);
// "yyyy-MM-ddTHH:mm:ss.000": extended ISO 8601 without a zone, as the bookkeeping settings and
// the request's generation time hold it.
std::string deliveryMoment(Instant instant);
// "from — to" of two days.
std::string deliveryPeriodLabel(Instant first, Instant last);

}  // namespace kavro
