#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <string>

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
// A quantity in the Russian form: a whole number grouped ("1 250"), anything else with two
// decimals, or three where it has them ("2,50", "0,125"). A field filled with it reads back.
QString quantity(double value);
// A quantity beside a product, with that product's unit: "0,45 кг", "2 шт".
QString quantityWithUnit(double value, const std::string& unit);
// Money typed by the user; the fallback when the text holds no amount.
Money moneyFrom(const QString& text, Money fallback = Money::zero);
// A number typed by the user: blanks and no-break spaces dropped, a comma read as the point; 0
// when unreadable.
double numberFrom(const QString& text);
// A number typed into a form, read as numberFrom reads it; an empty field is 0, and text that
// does not read gives none, so that a typing slip is not taken for zero.
std::optional<double> typedNumber(const QString& text);
// The same for an amount of money, read as moneyFrom reads it.
std::optional<Money> typedMoney(const QString& text);
// What a money field says of text that does not read as an amount.
inline constexpr const char* kUnreadableMoney = "Введите сумму числом";
// The amount typedMoney reads, for a field whose text is taken on a button press: text that does
// not read is refused with kUnreadableMoney, never taken for zero.
Money requireTypedMoney(const QString& text);
// The shortest decimal text that reads back to the value, with at least one fraction digit: "150.0".
QString plainDecimal(double value);

// The Russian number texts of the screens: a comma before the fraction and a no-break space
// between groups of three digits, a "-" for minus. Every figure a label or a field shows goes
// through one of these (money through money and moneyText).

// A whole number: "20 013".
QString wholeNumber(long long value);
// A real number rounded to `maxDecimals` fraction digits, its trailing zeros dropped down to
// `minDecimals`: decimalText(2.5, 0, 3) is "2,5", decimalText(1234.5, 2, 2) "1 234,50".
QString decimalText(double value, int minDecimals, int maxDecimals);
// A percentage with `decimals` fraction digits and a no-break space before the sign: "59,3 %".
QString percentText(double value, int decimals = 1);
// Money as a field holds it, without the symbol: "1 249,50"; moneyFrom reads it back.
QString moneyFieldText(Money amount);
// The word for a count in its Russian plural form: one (1, 21, 101), few (2-4, 22-24), many
// (0, 5-20, 25-30, 11-14 and the rest): pluralWord(2, "позиция", "позиции", "позиций").
QString pluralWord(long long count, const char* one, const char* few, const char* many);
// The count and its word: "1 позиция", "5 позиций", "20 013 товаров".
QString countText(long long count, const char* one, const char* few, const char* many);
// A file's size for people: "512 Б", "12,4 КБ", "0,4 МБ", "1,2 ГБ".
QString fileSizeText(long long bytes);

}  // namespace kavro
