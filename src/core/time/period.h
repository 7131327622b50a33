#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kavro {

class SqlValue;

// An instant as whole seconds since 1970-01-01 UTC; local dates are derived from it with the
// process time zone (TZ).
using Instant = std::int64_t;

// A half-open range of instants [start, end); queries bind sqlStart and sqlEnd to ">= ?" and "< ?".
class Period {
public:
    Period(Instant start, Instant end) : start_(start), end_(end) {}

    // The local calendar day holding the instant: local midnight to exactly 86400 s later.
    static Period day(Instant instant);
    // From the first day's start to the last day's end, or the first day alone when the last
    // ends no later than the first begins.
    static Period days(Instant first, Instant last);
    static Period range(std::optional<Instant> first, Instant last);
    static const Period& unbounded();

    Instant start() const { return start_; }
    Instant end() const { return end_; }
    std::string sqlStart() const { return formatForSql(start_); }
    std::string sqlEnd() const { return formatForSql(end_); }
    std::string toString() const;

    // "YYYY-MM-DD HH:MM:SS" in UTC, the form of SQLite's datetime('now').
    static std::string formatForSql(Instant instant);
    // Reads stored UTC text (also ISO forms with "T" and "Z"); nothing when unreadable.
    static std::optional<Instant> parseSql(const SqlValue& value);
    static std::optional<Instant> parseSql(const std::string& text);
    static std::optional<Instant> parseSql(std::string_view text);

    friend bool operator==(const Period&, const Period&) = default;

private:
    Instant start_;
    Instant end_;
};

// Local midnight of the local date holding the instant.
Instant localStartOfDay(Instant instant);
// The instant of a local wall-clock time (month 1..12); mktime decides for skipped or doubled hours.
Instant localInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The local broken-down time of an instant.
std::tm localTime(Instant instant);
// "dd.MM.yyyy HH:mm" in local time, as screens and printed documents write a moment.
std::string localDateTimeText(Instant instant);
// "yyyy-MM-ddTHH:mm:ss.000": local time in extended ISO 8601 with milliseconds and no zone, as
// exports and the report delivery write a moment. Instants have whole seconds, so the
// milliseconds are always zero and microseconds never appear.
std::string localIsoText(Instant instant);
// "dd.MM.yyyy" in local time, the year as it is, as printed documents write a date.
std::string localDateText(Instant instant);

}  // namespace kavro
