/*
 * Finds the latest due slot of the scheduled report and the period that slot covers, and parses
 * the stored texts of sending times and recipients. latestDuePeriod parses the times. For each
 * time, it finds the latest date on which that time has already passed under the chosen frequency,
 * and keeps the latest of these moments. From that slot date it then derives the report's days, a
 * key and a label. Dates are local calendar dates: the code passes out-of-range days and months
 * such as day 0 or month 0 to localInstant and relies on it to roll them over. Both parsers split
 * text with pieces and throw FormatException on bad input.
 */
#include "data/services/delivery/report_schedule.h"

#include <QString>
#include <algorithm>
#include <ctime>
#include <regex>

#include "core/errors/format_exception.h"
#include "data/services/delivery/delivery_text.h"

namespace kavro {

namespace {

enum class Frequency { daily, weekly, monthly };

// A local calendar date; day arithmetic goes through mktime's normalisation.
struct Date {
    // Full year, month 1..12 and day of month, as fromInstant produces them.
    int year;
    int month;
    int day;
    // Converting at noon keeps the result on the intended date even when a daylight-saving change
    // falls in between. Example: day 0 of March becomes the last day of February.
    Date plusDays(int days) const { return fromInstant(localInstant(year, month, day + days, 12)); }
    // The wall-clock moment of that time on this date.
    Instant at(SendTime time) const { return localInstant(year, month, day, time.hour, time.minute); }
    Instant midnight() const { return localInstant(year, month, day); }
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
    static Date fromInstant(Instant instant) {
        const std::tm tm = localTime(instant);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    }
};

// The pieces between runs of commas, semicolons and white space.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    std::string piece;
    for (const char c : text) {
        // Runs of separators yield no empty pieces. Example: "09:00, 18:30;;\t21:00" gives three
        // pieces.
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!piece.empty()) out.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    // Keeps the last piece when the text does not end with a separator.
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns a pointer so a missing key can be told apart from an empty value.
const std::string* find(const std::map<std::string, std::string>& settings, const std::string& key) {
    const auto it = settings.find(key);
    return it == settings.end() ? nullptr : &it->second;
}

// The slot's date for one time: the latest such moment not after now.
Date candidateDate(Frequency frequency, SendTime time, Instant now) {
    const Date today = Date::fromInstant(now);
    switch (frequency) {
        case Frequency::daily:
            // Example: at 08:00 with a time of 09:00, the slot is yesterday; at 10:00 it is today.
            return today.at(time) <= now ? today : today.plusDays(-1);
        case Frequency::weekly: {
            // tm_wday counts from Sunday as 0; adding 6 modulo 7 makes Monday 0, so Sunday gives
            // (0 + 6) % 7 = 6.
            const int weekday = (localTime(now).tm_wday + 6) % 7;  // Monday 0 … Sunday 6
            const Date monday = today.plusDays(-weekday);
            // Weekly slots fall on Mondays; before that Monday's time has passed, the slot is the
            // Monday a week earlier.
            return monday.at(time) <= now ? monday : monday.plusDays(-7);
        }
        case Frequency::monthly: {
            const Date first{today.year, today.month, 1};
            if (first.at(time) <= now) return first;
            // Month 0 in January rolls over to December of the previous year, and noon is used for
            // the same reason as in plusDays.
            return Date::fromInstant(localInstant(today.year, today.month - 1, 1, 12));
        }
    }
    // No enumerator reaches this line.
    return today;
}

}  // namespace

std::optional<ScheduledReportPeriod> ReportSchedule::latestDuePeriod(const std::map<std::string, std::string>& settings,
                                                                     Instant now) {
    const std::string* times = find(settings, "report_email_times");
    const std::string* single = find(settings, "report_email_time");
    // Order of precedence: report_email_times, then report_email_time, then 09:00. A present but
    // empty report_email_times parses to no times and gives no slot, even if report_email_time is
    // set.
    const std::vector<SendTime> parsed = parseTimes(times ? *times : single ? *single : "09:00");
    if (parsed.empty()) return std::nullopt;

    const std::string* frequencyText = find(settings, "report_email_frequency");
    // Any other frequency text counts as daily.
    const Frequency frequency = !frequencyText                ? Frequency::daily
                                : *frequencyText == "weekly"  ? Frequency::weekly
                                : *frequencyText == "monthly" ? Frequency::monthly
                                                              : Frequency::daily;

    std::optional<Date> slotDate;
    SendTime slotTime;
    Instant slotInstant = 0;
    // Keeps the time whose slot moment is latest; on a tie the earlier time stays. Example: daily
    // at 09:00 and 18:00, at noon, 09:00 today beats 18:00 yesterday.
    for (const SendTime time : parsed) {
        const Date date = candidateDate(frequency, time, now);
        const Instant instant = date.at(time);
        if (!slotDate || instant > slotInstant) {
            slotDate = date;
            slotTime = time;
            slotInstant = instant;
        }
    }

    // parsed is non-empty here, so the loop has set slotTime; eight bytes hold "hh:mm" and its
    // terminator.
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", slotTime.hour, slotTime.minute);
    // Only keys from the times list get the "@hh:mm" suffix, so two times on one day give distinct
    // keys, such as "daily:" plus the date plus "@18:00".
    const std::string suffix = times ? std::string("@") + hhmm : std::string();
    const std::string slotDay = localDateText(slotDate->midnight());

    ScheduledReportPeriod period;
    switch (frequency) {
        case Frequency::daily: {
            // The older single-time setting sent the day before; the times list sends the day so far.
            const Date day = times ? *slotDate : slotDate->plusDays(-1);
            period.from = period.to = day.midnight();
            period.key = "daily:" + slotDay + suffix;
            period.label = localDateText(period.from);
            break;
        }
        case Frequency::weekly:
            // The seven days before the slot's Monday: Monday to Sunday of the previous week.
            period.from = slotDate->plusDays(-7).midnight();
            period.to = slotDate->plusDays(-1).midnight();
            period.key = "weekly:" + slotDay + suffix;
            period.label = deliveryPeriodLabel(period.from, period.to);
            break;
        case Frequency::monthly:
            // Day 1 of the previous month to day 0 of the slot's month, which is the previous
            // month's last day. Example: a slot on 1 March covers 1 February to the end of
            // February.
            period.from = localInstant(slotDate->year, slotDate->month - 1, 1);
            period.to = localInstant(slotDate->year, slotDate->month, 0);
            period.key = "monthly:" + slotDay + suffix;
            period.label = deliveryPeriodLabel(period.from, period.to);
            break;
    }
    return period;
}

std::vector<SendTime> ReportSchedule::parseTimes(std::string_view text) {
    std::vector<SendTime> times;
    for (const std::string& piece : pieces(text)) {
        const bool shaped = piece.size() == 5 && isDigit(piece[0]) && isDigit(piece[1]) && piece[2] == ':' &&
                            isDigit(piece[3]) && isDigit(piece[4]);
        // A piece without the hh:mm shape becomes 99:99, so the range check below rejects it and
        // names the piece. Example: "9:00" (four characters) and "24:00" are both refused.
        const SendTime time{shaped ? (piece[0] - '0') * 10 + (piece[1] - '0') : 99,
                            shaped ? (piece[3] - '0') * 10 + (piece[4] - '0') : 99};
        if (time.hour > 23 || time.minute > 59) throw FormatException("Неверное время отчёта: " + piece);
        // Duplicates are dropped before the limit is checked, so "09:00 09:00" counts once.
        if (std::find(times.begin(), times.end(), time) == times.end()) times.push_back(time);
    }
    // Sorted by minute of the day.
    std::sort(times.begin(), times.end(),
              [](SendTime a, SendTime b) { return a.hour * 60 + a.minute < b.hour * 60 + b.minute; });
    // The limit applies to distinct times; a seventh distinct time throws.
    if (times.size() > maxTimes) throw FormatException("Можно указать не больше 6 отправок в день");
    return times;
}

std::vector<std::string> ReportSchedule::parseRecipients(std::string_view text) {
    static const std::regex emailPattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
    std::vector<std::string> recipients;
    for (const std::string& piece : pieces(text)) {
        const std::string address = QString::fromStdString(piece).toLower().toStdString();
        if (std::find(recipients.begin(), recipients.end(), address) != recipients.end()) continue;
        if (!std::regex_match(address, emailPattern)) {
            throw FormatException("Неверный адрес электронной почты: " + address);
        }
        recipients.push_back(address);
    }
    // Like the times, the limit counts distinct addresses.
    if (recipients.size() > maxRecipients) throw FormatException("Можно указать не больше 5 получателей");
    return recipients;
}

}  // namespace kavro
