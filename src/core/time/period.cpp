/*
 * Converts instants to and from calendar text in two ways. UTC SQL text uses pure civil-date
 * arithmetic, both formatting and strict parsing. Local days and display text use the C library's
 * localtime_r and mktime under the process time zone. Period's factories build half-open day
 * ranges from localStartOfDay. formatForSql and parseSql are inverses over whole seconds.
 */
#include "core/time/period.h"

#include <cstdio>

#include "core/sql/sql_value.h"
#include "core/text/trim.h"

namespace kavro {

namespace {

// One UTC day; Period::day also adds it to a local midnight.
constexpr Instant kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back; no time-zone database needed.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so the leap day ends the year; January and February belong to the
    // previous one. Check: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4·146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    // Floors the era for negative years so yoe stays in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of daysFromCivil: 0 gives doe 135080, yoe 369, doy 306, mp 10, so month 1, day 1, year
// 1969 + 1 = 1970.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds toward minus infinity, so −1 s falls on day −1 at 86399 s, which is 1969-12-31 23:59:59
// rather than a negative time of 1970-01-01.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Reads exactly count ASCII digits; pos moves only on success.
bool digits(std::string_view s, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

}  // namespace

Period Period::day(Instant instant) {
    const Instant start = localStartOfDay(instant);
    return Period(start, start + kDay);
}

// If last precedes first, only the first day remains.
Period Period::days(Instant first, Instant last) {
    const Period a = day(first);
    Instant end = day(last).end();
    if (end <= a.start()) end = a.end();
    return Period(a.start(), end);
}

Period Period::range(std::optional<Instant> first, Instant last) { return first ? days(*first, last) : unbounded(); }

const Period& Period::unbounded() {
    // Built once on first use, from 0001-01-01 to 9999-12-31 midnight UTC.
    static const Period p(daysFromCivil(1, 1, 1) * kDay, daysFromCivil(9999, 12, 31) * kDay);
    return p;
}

// 90061 gives day 1 and 3661 s, so "1970-01-02 01:01:01".
std::string Period::formatForSql(Instant instant) {
    const std::int64_t days = floorDiv(instant, kDay);
    const std::int64_t secs = instant - days * kDay;
    const Civil c = civilFromDays(days);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(c.year), c.month, c.day,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return buf;
}

std::optional<Instant> Period::parseSql(const SqlValue& value) {
    if (value.isNull()) return std::nullopt;
    // Text is read in place; any other stored type goes through its text form.
    if (value.isText()) return parseSql(std::string_view(value.textRef()));
    return parseSql(value.text());
}

std::optional<Instant> Period::parseSql(const std::string& text) { return parseSql(std::string_view(text)); }

std::optional<Instant> Period::parseSql(std::string_view raw) {
    // Read in place, without a copy: listings parse a time for every row they show.
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const std::size_t first = raw.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // The text is non-blank here, so back() below has a character.
    std::string_view t = raw.substr(first, raw.find_last_not_of(blanks) - first + 1);
    // A final Z is optional; a blank may stand for the T.
    if (t.back() == 'Z') t.remove_suffix(1);
    // YYYY-MM-DD, optionally THH:MM[:SS[.fraction]].
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(t, pos, 4, year) || pos >= t.size() || t[pos++] != '-' || !digits(t, pos, 2, month) ||
        pos >= t.size() || t[pos++] != '-' || !digits(t, pos, 2, day)) {
        return std::nullopt;
    }
    // Without a time part the instant is midnight UTC of the date.
    if (pos < t.size() && (t[pos] == 'T' || t[pos] == ' ')) {
        ++pos;
        if (!digits(t, pos, 2, hour) || pos >= t.size() || t[pos++] != ':' || !digits(t, pos, 2, minute)) {
            return std::nullopt;
        }
        if (pos < t.size() && t[pos] == ':') {
            ++pos;
            if (!digits(t, pos, 2, second)) return std::nullopt;
            // A fraction needs one digit or more ("…:00." is refused) and is then dropped.
            if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
                ++pos;
                const std::size_t from = pos;
                while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
                if (pos == from) return std::nullopt;
            }
        }
    }
    // Anything left over, such as a zone offset "+03:00", makes the text unreadable.
    if (pos != t.size()) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The round trip catches dates past the month's end: 2024-04-31 maps to 1 May, whose day 1
    // differs from 31.
    if (civilFromDays(days).day != static_cast<unsigned>(day)) return std::nullopt;  // 31 April and the like
    return days * kDay + hour * 3600 + minute * 60 + second;
}

std::string Period::toString() const {
    auto local = [](Instant i) {
        const std::tm tm = localTime(i);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.000", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(buf);
    };
    return "Period(" + local(start_) + " .. " + local(end_) + ")";
}

std::tm localTime(Instant instant) {
    const auto t = static_cast<std::time_t>(instant);
    std::tm tm{};
    // localtime_r fills the caller's tm rather than shared static storage.
    localtime_r(&t, &tm);
    return tm;
}

std::string localDateTimeText(Instant instant) {
    const std::tm tm = localTime(instant);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

std::string localIsoText(Instant instant) {
    const std::tm tm = localTime(instant);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string localDateText(Instant instant) {
    const std::tm tm = localTime(instant);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

// mktime rebuilds the instant of 00:00 on the same local date.
Instant localStartOfDay(Instant instant) {
    std::tm tm = localTime(instant);
    return localInstant(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Instant localInstant(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // −1 lets mktime decide whether daylight saving applies.
    tm.tm_isdst = -1;
    // mktime also normalizes out-of-range fields, such as day 32, into the following month.
    return static_cast<Instant>(mktime(&tm));
}

}  // namespace kavro
