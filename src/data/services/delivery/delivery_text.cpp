/*
 * Writes instants as local-time text for report delivery: a zero-padded year-month-day for file
 * names, and two local dates joined by a dash.
 */
#include "data/services/delivery/delivery_text.h"

#include <cstdio>
#include <ctime>

namespace kavro {

std::string deliveryFileDay(Instant instant) {
    const std::tm tm = localTime(instant);
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string deliveryPeriodLabel(Instant first, Instant last) {
    return localDateText(first) + " — " + localDateText(last);
}

}  // namespace kavro
