#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/period.h"
#include "data/services/delivery/scheduled_report_period.h"

namespace kavro {

// A time of day at which the scheduled report is sent.
struct SendTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const SendTime&, const SendTime&) = default;
};

// The rules of the report schedule: which slot is due, and the texts of sending times and of
// recipients as the settings keep them. Pure functions of their arguments and the time zone.
class ReportSchedule {
public:
    // At most this many sending times a day and recipients.
    static constexpr std::size_t maxTimes = 6;
    static constexpr std::size_t maxRecipients = 5;

    // The latest slot not after `now` among the sending times and its report period; nothing
    // without sending times. Slots step by calendar days, so a daylight-saving change moves
    // no slot off its wall-clock time. An invalid stored time raises parseTimes' refusal.
    static std::optional<ScheduledReportPeriod> latestDuePeriod(const std::map<std::string, std::string>& settings,
                                                                Instant now);
    // Times "hh:mm" separated by commas, semicolons or white space; distinct and sorted.
    static std::vector<SendTime> parseTimes(std::string_view text);
    // Addresses separated as the times are, lower-cased, each once, in order of appearance.
    static std::vector<std::string> parseRecipients(std::string_view text);
};

}  // namespace kavro
