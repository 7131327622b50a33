#pragma once

#include <vector>

#include "core/time/period.h"
#include "domain/tax/patent_status.h"
#include "domain/tax/tax_deadline.h"
#include "domain/tax/tax_profile.h"

namespace kavro {

// The payment and filing deadlines of a year that follow from the tax profile and the patents,
// each moved off the weekend, by date (equal dates in the order they were added).
std::vector<TaxDeadline> taxCalendar(int year, const TaxProfile& profile, const std::vector<PatentStatus>& patents);

// A Saturday or Sunday moved day by day (24 hours each) to the Monday after; other days unchanged.
Instant shiftOffWeekend(Instant date);

}  // namespace kavro
