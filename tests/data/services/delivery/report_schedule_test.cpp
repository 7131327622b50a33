/*
 * Tests `ReportSchedule`. `latestDuePeriod` finds the latest sending slot at or before a given
 * moment and returns its key, the reported date range and a label. `parseTimes` and
 * `parseRecipients` check and normalise the settings text. The due cases form a table of settings,
 * a moment and the expected slot, checked one by one under a daylight-saving zone. Invalid input
 * makes the code throw `FormatException` with a message that names the rejected token or the
 * limit.
 */
#include "data/services/delivery/report_schedule.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Settings = std::map<std::string, std::string>;

// Local wall time; `instant()` converts it under the fixture's TZ, so it must be called while the
// fixture exists.
struct Moment {
    int year, month, day, hour, minute;
    Instant instant() const { return localInstant(year, month, day, hour, minute); }
};

// A date only; the expected bounds are compared with local midnight of that day.
struct Day {
    int year, month, day;
};

// One table row: a scenario name shown on failure, the inputs, and the expected key, dates and
// label.
struct DueCase {
    const char* scenario;
    Settings settings;
    Moment now;
    // Expected slot; no key means nothing is due.
    std::optional<std::string> key;
    // Left at zero for rows where nothing is due, and never read then.
    Day from{};
    Day to{};
    std::string label{};
};

// A zone with daylight saving, so that a slot stepped by 24 hours of wall time would drift.
class ReportScheduleTest : public ::testing::Test {
protected:
    // Daylight-saving changes in this zone fall inside the spring and autumn cases below.
    test::ScopedEnv tz_{"TZ", "Europe/Berlin"};
};

// The key has the form frequency:date@HH:MM. A daily period is the slot's own day. A weekly slot
// falls on Monday and covers the week before it. A monthly slot falls on the 1st and covers the
// month before it. The older single-time setting drops @HH:MM from the key and reports the day
// before the slot.
TEST_F(ReportScheduleTest, LatestDueSlotAndItsPeriodForEachFrequency) {
    const Settings daily9{{"report_email_times", "09:00"}, {"report_email_frequency", "daily"}};
    const Settings weekly9{{"report_email_times", "09:00"}, {"report_email_frequency", "weekly"}};
    const Settings monthly9{{"report_email_times", "09:00"}, {"report_email_frequency", "monthly"}};
    // The times are given out of order; the cases show they are treated as 13:00 then 21:00.
    const Settings twice{{"report_email_times", "21:00,13:00"}};
    const std::vector<DueCase> cases{
        {"daily, a minute before the time: yesterday's slot",
         daily9,
         {2024, 3, 10, 8, 59},
         "daily:09.03.2024@09:00",
         {2024, 3, 9},
         {2024, 3, 9},
         "09.03.2024"},
        {"daily, at the time exactly: today's slot",
         daily9,
         {2024, 3, 10, 9, 0},
         "daily:10.03.2024@09:00",
         {2024, 3, 10},
         {2024, 3, 10},
         "10.03.2024"},
        {"older single time: the day before the slot, key without a time",
         {{"report_email_time", "09:00"}},
         {2024, 3, 10, 9, 30},
         "daily:10.03.2024",
         {2024, 3, 9},
         {2024, 3, 9},
         "09.03.2024"},
        {"no time setting at all reads as the older 09:00",
         {},
         {2024, 3, 10, 8, 0},
         "daily:09.03.2024",
         {2024, 3, 8},
         {2024, 3, 8},
         "08.03.2024"},
        {"two times, between them: the earlier one of today",
         twice,
         {2024, 3, 10, 15, 0},
         "daily:10.03.2024@13:00",
         {2024, 3, 10},
         {2024, 3, 10},
         "10.03.2024"},
        {"two times, at the later one: its own slot",
         twice,
         {2024, 3, 10, 21, 0},
         "daily:10.03.2024@21:00",
         {2024, 3, 10},
         {2024, 3, 10},
         "10.03.2024"},
        {"two times, before both: yesterday's later one",
         twice,
         {2024, 3, 10, 8, 0},
         "daily:09.03.2024@21:00",
         {2024, 3, 9},
         {2024, 3, 9},
         "09.03.2024"},
        {"an unknown frequency is daily",
         {{"report_email_times", "09:00"}, {"report_email_frequency", "hourly"}},
         {2024, 3, 10, 9, 5},
         "daily:10.03.2024@09:00",
         {2024, 3, 10},
         {2024, 3, 10},
         "10.03.2024"},
        {"weekly on a Wednesday: this Monday, last week's days",
         weekly9,
         {2024, 6, 12, 10, 0},
         "weekly:10.06.2024@09:00",
         {2024, 6, 3},
         {2024, 6, 9},
         "03.06.2024 — 09.06.2024"},
        {"weekly on Monday before the time: the Monday before",
         weekly9,
         {2024, 6, 10, 8, 0},
         "weekly:03.06.2024@09:00",
         {2024, 5, 27},
         {2024, 6, 2},
         "27.05.2024 — 02.06.2024"},
        {"weekly on Sunday evening: this week's Monday",
         weekly9,
         {2024, 6, 16, 23, 59},
         "weekly:10.06.2024@09:00",
         {2024, 6, 3},
         {2024, 6, 9},
         "03.06.2024 — 09.06.2024"},
        {"monthly on New Year's morning: December's slot, November's days",
         monthly9,
         {2025, 1, 1, 8, 0},
         "monthly:01.12.2024@09:00",
         {2024, 11, 1},
         {2024, 11, 30},
         "01.11.2024 — 30.11.2024"},
        {"monthly in March of a leap year: February to the 29th",
         monthly9,
         {2024, 3, 15, 12, 0},
         "monthly:01.03.2024@09:00",
         {2024, 2, 1},
         {2024, 2, 29},
         "01.02.2024 — 29.02.2024"},
        {"no sending times: nothing is due", {{"report_email_times", " ,; "}}, {2024, 3, 10, 12, 0}, std::nullopt},
        // Clocks went forward on 31 March 2024 at 02:00: 24 hours back from 1 April 00:30 would be
        // 30 March 23:30, a slot that is not on the list.
        {"daily across the spring change: yesterday at the same wall time",
         {{"report_email_times", "00:30"}},
         {2024, 4, 1, 0, 10},
         "daily:31.03.2024@00:30",
         {2024, 3, 31},
         {2024, 3, 31},
         "31.03.2024"},
        {"weekly across the spring change: Monday to Sunday by the calendar",
         {{"report_email_times", "00:30"}, {"report_email_frequency", "weekly"}},
         {2024, 4, 1, 0, 40},
         "weekly:01.04.2024@00:30",
         {2024, 3, 25},
         {2024, 3, 31},
         "25.03.2024 — 31.03.2024"},
        {"weekly across the autumn change",
         {{"report_email_times", "23:30"}, {"report_email_frequency", "weekly"}},
         {2024, 10, 28, 23, 40},
         "weekly:28.10.2024@23:30",
         {2024, 10, 21},
         {2024, 10, 27},
         "21.10.2024 — 27.10.2024"},
        {"daily the night after the autumn change",
         {{"report_email_times", "23:30"}},
         {2024, 10, 28, 0, 10},
         "daily:27.10.2024@23:30",
         {2024, 10, 27},
         {2024, 10, 27},
         "27.10.2024"},
    };
    // `SCOPED_TRACE` tags any failure inside the loop with the scenario.
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto period = ReportSchedule::latestDuePeriod(c.settings, c.now.instant());
        // `ASSERT` stops this test before the period could be dereferenced when it is unexpectedly
        // empty.
        ASSERT_EQ(period.has_value(), c.key.has_value());
        if (!period) continue;
        EXPECT_EQ(period->key, *c.key);
        // `to` is midnight at the start of the last day, so a February report ends at 29.02 00:00
        // in a leap year.
        EXPECT_EQ(period->from, localInstant(c.from.year, c.from.month, c.from.day));
        EXPECT_EQ(period->to, localInstant(c.to.year, c.to.month, c.to.day));
        EXPECT_EQ(period->label, c.label);
    }
}

// One badly formed token, 9:30 (one-digit hour), makes the whole check throw instead of being
// skipped.
TEST_F(ReportScheduleTest, AnInvalidStoredTimeRefusesTheCheck) {
    const Settings settings{{"report_email_times", "09:00, 9:30"}};
    try {
        ReportSchedule::latestDuePeriod(settings, Moment{2024, 3, 10, 12, 0}.instant());
        // Reached only if no exception was thrown.
        FAIL() << "no refusal";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Неверное время отчёта: 9:30");
    }
}

// Each text is refused with its message.
void expectRefusals(const std::vector<std::pair<std::string, std::string>>& cases,
                    const std::function<void(const std::string&)>& parse) {
    // `ADD_FAILURE` rather than `FAIL`, so that one accepted text does not hide the cases after
    // it.
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(ReportScheduleTimes, ParsesSortsAndRefuses) {
    using Times = std::vector<SendTime>;
    // Tokens split on commas, semicolons and any whitespace, duplicates are dropped and times are
    // sorted ascending.
    EXPECT_EQ(ReportSchedule::parseTimes("08:30;08:30 07:00"), (Times{{7, 0}, {8, 30}}));
    EXPECT_EQ(ReportSchedule::parseTimes("23:59,\t00:00\n12:00"), (Times{{0, 0}, {12, 0}, {23, 59}}));
    EXPECT_TRUE(ReportSchedule::parseTimes("").empty());
    EXPECT_TRUE(ReportSchedule::parseTimes(" ;, ").empty());
    // Seven tokens with one duplicate leave 6 distinct times, so the limit is checked after
    // duplicates are removed.
    EXPECT_EQ(ReportSchedule::parseTimes("01:00 02:00 03:00 04:00 05:00 06:00 06:00").size(), 6u);

    // A time needs a two-digit hour below 24, a minute below 60 and nothing after it; seven
    // distinct times exceed the limit of 6.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"9:00", "Неверное время отчёта: 9:00"},
        {"24:00", "Неверное время отчёта: 24:00"},
        {"12:60", "Неверное время отчёта: 12:60"},
        {"10:00, 1200", "Неверное время отчёта: 1200"},
        {"10:00 12:00a", "Неверное время отчёта: 12:00a"},
        {"01:00 02:00 03:00 04:00 05:00 06:00 07:00", "Можно указать не больше 6 отправок в день"},
    };
    expectRefusals(refused, [](const std::string& text) { ReportSchedule::parseTimes(text); });
}

TEST(ReportScheduleRecipients, ParsesLowerCasedOnceEachAndRefuses) {
    using List = std::vector<std::string>;
    // Addresses are lowercased before duplicates are removed, and the first occurrence's order is
    // kept.
    EXPECT_EQ(ReportSchedule::parseRecipients("Owner@Shop.RU, owner@shop.ru;boss@shop.ru"),
              (List{"owner@shop.ru", "boss@shop.ru"}));
    // Lowercasing also applies to Cyrillic letters.
    EXPECT_EQ(ReportSchedule::parseRecipients("ВЛАДЕЛЕЦ@МАГАЗИН.РФ"), (List{"владелец@магазин.рф"}));
    EXPECT_TRUE(ReportSchedule::parseRecipients("  ,; ").empty());
    // Seven tokens lowercase to 5 distinct addresses, which is exactly the limit.
    EXPECT_EQ(ReportSchedule::parseRecipients("a@b.c a@b.c b@b.c c@b.c d@b.c e@b.c A@B.C").size(), 5u);

    // The rejected address appears lowercased in the message.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"owner@shop", "Неверный адрес электронной почты: owner@shop"},
        {"good@shop.ru Bad@@Shop.ru", "Неверный адрес электронной почты: bad@@shop.ru"},
        {"a@b.c b@b.c c@b.c d@b.c e@b.c f@b.c", "Можно указать не больше 5 получателей"},
    };
    expectRefusals(refused, [](const std::string& text) { ReportSchedule::parseRecipients(text); });
}

}  // namespace
}  // namespace kavro
