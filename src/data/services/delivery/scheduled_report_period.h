#pragma once

#include <string>

#include "core/time/period.h"

namespace kavro {

// The report period of the latest sending slot that has fallen due.
struct ScheduledReportPeriod {
    // First and last day of the report, each at local midnight.
    Instant from = 0;
    Instant to = 0;
    // Names the sending slot; stored in report_email_last_period once the slot has been sent.
    std::string key;
    // The period as the letter writes it.
    std::string label;

    friend bool operator==(const ScheduledReportPeriod&, const ScheduledReportPeriod&) = default;
};

}  // namespace kavro
