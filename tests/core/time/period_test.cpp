/*
 * Tests Period, a span of Instants built from local days and shown as UTC text for SQL, together
 * with parseSql and formatForSql, which convert between stored UTC text and Instants. Also covered
 * is AppClock's scoped override of the current time. Each test pins TZ so local midnights fall on
 * known UTC times.
 */
#include "core/time/period.h"

#include <gtest/gtest.h>

#include "core/sql/sql_value.h"
#include "core/time/app_clock.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class PeriodTest : public ::testing::Test {
protected:
    // Moscow is UTC+3 all year, so every local midnight is 21:00 UTC of the previous day, as the
    // expected texts show.
    test::ScopedEnv tz{"TZ", "Europe/Moscow"};
};

TEST_F(PeriodTest, DayRunsFromLocalMidnightForExactly24Hours) {
    const Instant noon = localInstant(2026, 3, 2, 12, 30);
    const Period day = Period::day(noon);
    EXPECT_EQ(day.sqlStart(), "2026-03-01 21:00:00");
    EXPECT_EQ(day.sqlEnd(), "2026-03-02 21:00:00");
    EXPECT_EQ(Period::day(localInstant(2026, 3, 2)), day);
    EXPECT_EQ(Period::day(localInstant(2026, 3, 2, 23, 59, 59)), day);
}

TEST_F(PeriodTest, DaysSpansFirstToLastOrFallsBackToTheFirstDay) {
    const Instant first = localInstant(2026, 3, 1, 10);
    const Instant last = localInstant(2026, 3, 5, 8);
    const Period p = Period::days(first, last);
    EXPECT_EQ(p.sqlStart(), "2026-02-28 21:00:00");
    EXPECT_EQ(p.sqlEnd(), "2026-03-05 21:00:00");
    // Reversed bounds are not an error: the period falls back to the day of the first argument.
    EXPECT_EQ(Period::days(last, first), Period::day(last));
    const Period same = Period::days(first, first);
    EXPECT_EQ(same.end() - same.start(), 86400);
    EXPECT_EQ(Period::range(first, last), p);
}

// With a missing bound, range gives the same fixed period as unbounded(), whatever the other bound
// is.
TEST_F(PeriodTest, UnboundedRangeHasFixedTextBounds) {
    const Period p = Period::range(std::nullopt, localInstant(2026, 3, 1));
    EXPECT_EQ(p.sqlStart(), "0001-01-01 00:00:00");
    EXPECT_EQ(p.sqlEnd(), "9999-12-31 00:00:00");
    EXPECT_EQ(p, Period::unbounded());
}

TEST_F(PeriodTest, FormatForSqlZeroFillsTheYear) {
    EXPECT_EQ(Period::formatForSql(Period::parseSql(std::string("0999-05-06 07:08:09")).value()),
              "0999-05-06 07:08:09");
    // Instant 0 is the epoch and -1 is one second before it, so negative Instants format correctly
    // across the day and year boundary.
    EXPECT_EQ(Period::formatForSql(0), "1970-01-01 00:00:00");
    EXPECT_EQ(Period::formatForSql(-1), "1969-12-31 23:59:59");
}

TEST_F(PeriodTest, ParseSqlReadsStoredUtcText) {
    const auto a = Period::parseSql(SqlValue("2026-01-05 10:20:30"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, Period::parseSql(SqlValue("2026-01-05T10:20:30Z")));
    EXPECT_EQ(Period::formatForSql(*a), "2026-01-05 10:20:30");
    EXPECT_EQ(localTime(*a).tm_hour, 13);  // Moscow is UTC+3
    // Surrounding blanks are trimmed, and fractional seconds after a point or a comma are ignored;
    // ",5" below also reads as a whole 30 seconds.
    EXPECT_EQ(Period::parseSql(SqlValue(" 2026-01-05 10:20:30.123 ")), a);
    EXPECT_EQ(Period::parseSql(SqlValue("2026-01-05")), Period::parseSql(SqlValue("2026-01-05 00:00:00")));
    // Refused inputs include: non-text cells, blank text, offsets other than Z, impossible
    // calendar days or months, doubled separators, and times cut off after a colon, a point or the
    // hour.
    for (const SqlValue& bad :
         {SqlValue(), SqlValue(""), SqlValue("   "), SqlValue(12345), SqlValue("yesterday"),
          SqlValue("2026-01-05 10:20:30+03:00"), SqlValue("2026-02-30 10:00:00"), SqlValue("2026-13-01"),
          SqlValue("2026-01-05  10:20"), SqlValue("2026-01-05T"), SqlValue("2026-01-05ZZ"), SqlValue("Z"),
          SqlValue("2026-01-05 10:20:"), SqlValue("2026-01-05 10:20:30."), SqlValue("2026-01-05 10")}) {
        EXPECT_FALSE(Period::parseSql(bad).has_value()) << bad.text();
    }
    // The forms a stored time takes, read the same from a cell, a string or a view into a row.
    for (const char* form : {"2026-01-05T10:20:30Z", "2026-01-05 10:20:30,5", "\t2026-01-05 10:20:30Z\n"}) {
        EXPECT_EQ(Period::parseSql(std::string_view(form)), a) << form;
        EXPECT_EQ(Period::parseSql(std::string(form)), a) << form;
    }
    // Seconds may be left out, and the time then starts at second 0, which is 30 seconds before a.
    EXPECT_EQ(Period::parseSql(std::string_view("2026-01-05 10:20Z")), *a - 30);
}

// Berlin moves its clocks that day, so the local day is shorter. Period::day still spans exactly
// 86400 seconds from local midnight, which is 23:00 UTC of the previous day because winter time is
// UTC+1.
TEST(PeriodDstTest, DayStays24HoursWhenClocksMove) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    const Instant springNoon = localInstant(2026, 3, 29, 12);  // clocks go forward at 02:00
    const Period spring = Period::day(springNoon);
    EXPECT_EQ(spring.end() - spring.start(), 86400);
    EXPECT_EQ(spring.sqlStart(), "2026-03-28 23:00:00");
    EXPECT_EQ(localStartOfDay(springNoon), spring.start());
}

TEST(AppClockTest, FixedNowReplacesTheSourceForItsScope) {
    test::ScopedEnv tz("TZ", "Europe/Moscow");
    const Instant fixed = localInstant(2026, 7, 1, 15, 45);
    AppClock clock;
    {
        AppClock::FixedNow now(fixed);
        EXPECT_EQ(clock.now(), fixed);
        EXPECT_EQ(clock.today(), localInstant(2026, 7, 1));
    }
    // Once FixedNow goes out of scope, the clock reads real time again, which differs from the
    // fixed instant.
    EXPECT_NE(clock.now(), fixed);
}

}  // namespace
}  // namespace kavro
