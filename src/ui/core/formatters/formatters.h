#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

// How the screens write dates, amounts and quantities and read what the user types.

// "dd.MM.yyyy HH:mm" in local time.
QString dateTimeText(Instant instant);
// The date part of dateTimeText: "dd.MM.yyyy".
QString dateText(Instant instant);
// The local day of the instant, for the toolkit's calendars.
QDate calendarDate(Instant instant);
// Local midnight of a calendar's day.
Instant midnightOf(QDate date);
// Roubles held in a real number: "-1 234,50 ₽" with no-break spaces, as moneyText writes Money.
QString money(double rubles);
QString moneyText(Money amount);
// A whole number without fraction ("3"), anything else with two decimals and a point ("1.50").
QString quantity(double value);
// Money typed by the user; the fallback when the text holds no amount.
Money moneyFrom(const QString& text, Money fallback = Money::zero);
// A number typed by the user: blanks dropped, a comma read as the point; 0 when unreadable.
double numberFrom(const QString& text);
// A number typed into a form, read as numberFrom reads it; an empty field is 0, and text that
// does not read gives none, so that a typing slip is not taken for zero.
std::optional<double> typedNumber(const QString& text);
// The same for an amount of money, read as moneyFrom reads it.
std::optional<Money> typedMoney(const QString& text);
// The shortest decimal text that reads back to the value, with at least one fraction digit: "150.0".
QString plainDecimal(double value);

}  // namespace kavro
