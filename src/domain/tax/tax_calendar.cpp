/*
 * Builds a year's tax deadlines from the regime, the business form and the patents. Each date goes
 * through the deadline helper, which moves it off the weekend, and the list is stable-sorted by
 * date at the end.
 */
#include "domain/tax/tax_calendar.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kavro {

namespace {

// 24 hours, the step shiftOffWeekend adds each time.
constexpr Instant kDay = 86400;

TaxDeadline deadline(std::string title, Instant date, std::string note = {}) {
    // Every deadline is built here, so no returned date falls on a Saturday or Sunday.
    return TaxDeadline({.title = std::move(title), .date = shiftOffWeekend(date), .note = std::move(note)});
}

}  // namespace

Instant shiftOffWeekend(Instant date) {
    for (;;) {
        const int weekday = localTime(date).tm_wday;  // 0 is Sunday
        // A Saturday takes two steps and a Sunday one to reach Monday, so the loop runs at most
        // twice.
        if (weekday != 0 && weekday != 6) return date;
        date += kDay;
    }
}

std::vector<TaxDeadline> taxCalendar(int year, const TaxProfile& profile, const std::vector<PatentStatus>& patents) {
    std::vector<TaxDeadline> out;
    // With no regime the list is empty, even the sole proprietor's contributions are left out.
    if (profile.regime() == TaxRegime::none) return out;
    const std::string y = std::to_string(year);
    const bool company = profile.businessForm() == BusinessForm::ooo;

    // Advance payments fall due in the year itself, while the return and the tax fall in the next
    // year: a company's in March, a sole proprietor's in April.
    if (profile.regime() == TaxRegime::usnIncome || profile.regime() == TaxRegime::usnIncomeExpense) {
        out.push_back(deadline("Авансовый платёж за I квартал", localInstant(year, 4, 28)));
        out.push_back(deadline("Авансовый платёж за полугодие", localInstant(year, 7, 28)));
        out.push_back(deadline("Авансовый платёж за 9 месяцев", localInstant(year, 10, 28)));
        out.push_back(deadline("Декларация по УСН за " + y + " год", localInstant(year + 1, company ? 3 : 4, 25)));
        out.push_back(deadline("Налог по УСН за " + y + " год", localInstant(year + 1, company ? 3 : 4, 28)));
    }
    // A sole proprietor's contributions are listed under every regime except none, psn included.
    if (!company) {
        out.push_back(deadline("Фиксированные страховые взносы за " + y + " год", localInstant(year, 12, 28),
                               "Уплата до конца года уменьшает налог этого года"));
        out.push_back(
            deadline("Взносы 1 % с дохода свыше 300 000 ₽", localInstant(year + 1, 7, 1)));
    }
    if (profile.regime() == TaxRegime::psn) {
        for (const PatentStatus& patent : patents) {
            // Only patents whose end date falls in this local year give a deadline, dated at that
            // end.
            if (localTime(patent.validTo()).tm_year + 1900 != year) continue;
            out.push_back(deadline("Оплата патента «" + patent.name() + "»", patent.validTo(),
                                   "Срок зависит от периода патента — уточните в уведомлении ФНС"));
        }
    }
    // The sort is stable so that deadlines on the same day keep the order in which they were
    // added.
    std::stable_sort(out.begin(), out.end(),
                     [](const TaxDeadline& a, const TaxDeadline& b) { return a.date() < b.date(); });
    return out;
}

}  // namespace kavro
