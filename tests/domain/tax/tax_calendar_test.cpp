/*
 * Checks the tax deadline calendar: which deadlines taxCalendar lists for a year given a tax
 * profile and patents, how a date that falls on a weekend moves to Monday, and how daysLeft counts
 * days against the app clock. Each result is turned into title, date and note text through listed
 * and dateText, so a whole list compares in one EXPECT_EQ and a failure prints readable lines.
 * Every test runs under the Moscow time zone that the fixture sets, because dates are built and
 * printed in local time.
 */
#include "domain/tax/tax_calendar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/app_clock.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using test::ScopedEnv;

// A comparable and printable form of a TaxDeadline. The date is kept as text so that a mismatch
// shows the day itself.
struct Expected {
    std::string title;
    std::string date;  // DD.MM.YYYY, local
    std::string note;
};

// Gives only the local calendar day and drops the time. tm_mon counts from zero and tm_year counts
// from 1900, so 28 April 2026 has tm_mon 3 and tm_year 126, which prints as "28.04.2026".
std::string dateText(Instant instant) {
    const std::tm tm = localTime(instant);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

// Keeps the order in which taxCalendar returns the deadlines, so each comparison checks the order
// as well as the contents.
std::vector<Expected> listed(const std::vector<TaxDeadline>& deadlines) {
    std::vector<Expected> out;
    for (const TaxDeadline& d : deadlines) out.push_back({d.title(), dateText(d.date()), d.note()});
    return out;
}

// EXPECT_EQ on vectors of Expected needs this operator, and argument-dependent lookup finds it in
// this namespace.
bool operator==(const Expected& a, const Expected& b) {
    return a.title == b.title && a.date == b.date && a.note == b.note;
}

// Lets GoogleTest show a failing element as its title, date and note instead of its bytes.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.title << " " << e.date << " " << e.note; }

PatentStatus patent(const std::string& name, Instant validFrom, Instant validTo) {
    return PatentStatus({.name = name, .validFrom = validFrom, .validTo = validTo});
}

// Every profile built here has no employees.
TaxProfile profileOf(BusinessForm form, TaxRegime regime) {
    return TaxProfile({.businessForm = form, .regime = regime, .hasEmployees = false});
}

// The notes the calendar attaches to contribution and patent deadlines, expected word for word.
const char* const kContributionsNote = "Уплата до конца года уменьшает налог этого года";
const char* const kPatentNote = "Срок зависит от периода патента — уточните в уведомлении ФНС";

class TaxCalendarTest : public ::testing::Test {
    // Local dates are built and printed in this zone for the whole life of each test.
    ScopedEnv tz_{"TZ", "Europe/Moscow"};
};

TEST_F(TaxCalendarTest, WeekendDatesMoveToMonday) {
    const struct {
        int y, m, d;
        const char* moved;
    } cases[] = {
        {2026, 3, 28, "30.03.2026"},  // Saturday
        {2027, 4, 25, "26.04.2027"},  // Sunday
        {2027, 3, 28, "29.03.2027"},  // Sunday
        {2026, 4, 28, "28.04.2026"},  // Tuesday
        {2026, 3, 27, "27.03.2026"},  // Friday
    };
    // A Saturday or Sunday moves to the following Monday, so 28.03.2026 becomes 30.03.2026.
    // Weekdays such as the Tuesday and the Friday stay as they are.
    for (const auto& c : cases) EXPECT_EQ(dateText(shiftOffWeekend(localInstant(c.y, c.m, c.d))), c.moved);
}

// A sole proprietor gets the same seven deadlines on either simplified regime. These are three
// advance payments, the fixed contributions, the declaration and tax of the following spring, and
// the 1 % contributions on 1 July of the following year.
TEST_F(TaxCalendarTest, SoleProprietorOnTheSimplifiedSystemIn2026) {
    const std::vector<Expected> expected = {
        {"Авансовый платёж за I квартал", "28.04.2026", ""},
        {"Авансовый платёж за полугодие", "28.07.2026", ""},
        {"Авансовый платёж за 9 месяцев", "28.10.2026", ""},
        {"Фиксированные страховые взносы за 2026 год", "28.12.2026", kContributionsNote},
        {"Декларация по УСН за 2026 год", "26.04.2027", ""},  // 25 April 2027 is a Sunday
        {"Налог по УСН за 2026 год", "28.04.2027", ""},
        {"Взносы 1 % с дохода свыше 300 000 ₽", "01.07.2027", ""},
    };
    for (TaxRegime regime : {TaxRegime::usnIncome, TaxRegime::usnIncomeExpense}) {
        EXPECT_EQ(listed(taxCalendar(2026, profileOf(BusinessForm::ip, regime), {})), expected);
    }
}

// A company gets the same advance payments, but no fixed or 1 % contributions. Its declaration and
// tax fall in March rather than April.
TEST_F(TaxCalendarTest, CompanyOnTheSimplifiedSystemGetsNoContributions) {
    const std::vector<Expected> expected = {
        {"Авансовый платёж за I квартал", "28.04.2026", ""}, {"Авансовый платёж за полугодие", "28.07.2026", ""},
        {"Авансовый платёж за 9 месяцев", "28.10.2026", ""}, {"Декларация по УСН за 2026 год", "25.03.2027", ""},
        {"Налог по УСН за 2026 год", "29.03.2027", ""},  // 28 March 2027 is a Sunday
    };
    EXPECT_EQ(listed(taxCalendar(2026, profileOf(BusinessForm::ooo, TaxRegime::usnIncome), {})), expected);
}

// A patent is listed in the year its validity ends, on its last day moved off any weekend.
// "Доставка" ends on 28.02.2027, a Sunday, so it appears only in 2027, on 01.03.2027. "Прошлый"
// ended in 2025 and appears in neither year.
TEST_F(TaxCalendarTest, PatentsDueOnTheirLastDayOfTheYear) {
    const std::vector<PatentStatus> patents = {
        patent("Розница", localInstant(2026, 1, 1), localInstant(2026, 3, 28)),  // ends on a Saturday
        patent("Ремонт", localInstant(2026, 7, 1), localInstant(2026, 12, 31)),
        patent("Доставка", localInstant(2026, 12, 1), localInstant(2027, 2, 28)),  // ends next year
        patent("Прошлый", localInstant(2025, 1, 1), localInstant(2025, 12, 31)),
    };
    EXPECT_EQ(listed(taxCalendar(2026, profileOf(BusinessForm::ooo, TaxRegime::psn), patents)),
              (std::vector<Expected>{
                  {"Оплата патента «Розница»", "30.03.2026", kPatentNote},
                  {"Оплата патента «Ремонт»", "31.12.2026", kPatentNote},
              }));
    EXPECT_EQ(listed(taxCalendar(2027, profileOf(BusinessForm::ooo, TaxRegime::psn), patents)),
              (std::vector<Expected>{{"Оплата патента «Доставка»", "01.03.2027", kPatentNote}}));

    // A sole proprietor on patents also owes the contributions, sorted in among the patents.
    EXPECT_EQ(listed(taxCalendar(2026, profileOf(BusinessForm::ip, TaxRegime::psn), patents)),
              (std::vector<Expected>{
                  {"Оплата патента «Розница»", "30.03.2026", kPatentNote},
                  {"Фиксированные страховые взносы за 2026 год", "28.12.2026", kContributionsNote},
                  {"Оплата патента «Ремонт»", "31.12.2026", kPatentNote},
                  {"Взносы 1 % с дохода свыше 300 000 ₽", "01.07.2027", ""},
              }));
}

// With no regime the list is empty, even for a sole proprietor whose contributions would not
// depend on the regime.
TEST_F(TaxCalendarTest, NoRegimeMeansNoDeadlinesWhateverTheForm) {
    EXPECT_TRUE(taxCalendar(2026, profileOf(BusinessForm::ip, TaxRegime::none), {}).empty());
    EXPECT_TRUE(taxCalendar(2026, profileOf(BusinessForm::ooo, TaxRegime::none), {}).empty());
}

// daysLeft compares local calendar days and ignores the time of day. Any moment on 28 April gives
// 0, the next day gives -1, and 23:59 on the 27th gives 1. From 10 March it gives 21 remaining
// March days plus 28, which is 49.
TEST_F(TaxCalendarTest, DaysLeftCountsWholeLocalDays) {
    const TaxDeadline d({.title = "Налог", .date = localInstant(2026, 4, 28)});
    const struct {
        Instant now;
        std::int64_t left;
    } cases[] = {
        {localInstant(2026, 4, 28, 0, 0, 1), 0}, {localInstant(2026, 4, 28, 23, 59, 59), 0},
        {localInstant(2026, 4, 29, 9), -1},      {localInstant(2026, 4, 27, 23, 59), 1},
        {localInstant(2026, 3, 10, 12), 49},
    };
    for (const auto& c : cases) {
        // daysLeft takes no argument, so the test relies on it reading the time set through
        // FixedNow for this iteration.
        const AppClock::FixedNow now(c.now);
        EXPECT_EQ(d.daysLeft(), c.left) << c.now;
    }
}

}  // namespace
}  // namespace kavro
