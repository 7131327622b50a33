/*
 * Turns instants, money, numbers, counts and file sizes into the Russian text the screens show,
 * and reads typed text back. Most functions call a core text routine and convert between
 * std::string and QString, so the grouping, the comma and the rounding are decided in those
 * routines. The typed readers add one rule on top: blank text reads as zero, while text that does
 * not read gives none.
 */
#include "ui/core/formatters/formatters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "core/text/russian_number.h"
#include "core/text/trim.h"

namespace kavro {

QString dateTimeText(Instant instant) { return QString::fromStdString(localDateTimeText(instant)); }

// Keeps the text before the first space of dateTimeText, so it depends on the date and the time
// being joined by a single plain space.
QString dateText(Instant instant) { return dateTimeText(instant).section(QLatin1Char(' '), 0, 0); }

QDate calendarDate(Instant instant) {
    const std::tm local = localTime(instant);
    // std::tm counts years from 1900 and months from 0, and QDate takes the full year and a month
    // from 1, so tm_mon 0 becomes month 1.
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

Instant midnightOf(QDate date) { return localInstant(date.year(), date.month(), date.day()); }

QString money(double rubles) { return moneyText(Money::fromRubles(rubles)); }

QString moneyText(Money amount) { return QString::fromStdString(amount.format(true)); }

// tryParse gives none for text it cannot read, and the fallback then stands in for it.
Money moneyFrom(const QString& text, Money fallback) { return Money::tryParse(text.toStdString()).value_or(fallback); }

namespace {

std::optional<double> readNumber(const QString& text) {
    // The group separators the formatters write (no-break spaces, and the narrow one other
    // programs copy in) read like blanks, so a field's own text reads back.
    double value = 0;
    // A false from parseTypedNumber means the text did not read, and that becomes none rather than
    // zero.
    if (!parseTypedNumber(text.toStdString(), value)) return std::nullopt;
    return value;
}

bool blank(const QString& text) { return trim(text.toStdString()).empty(); }

}  // namespace

double numberFrom(const QString& text) { return readNumber(text).value_or(0.0); }

std::optional<double> typedNumber(const QString& text) {
    // Blank text is checked first because readNumber would give none for it, and an empty field
    // must count as 0.
    if (blank(text)) return 0.0;
    return readNumber(text);
}

std::optional<Money> typedMoney(const QString& text) {
    if (blank(text)) return Money::zero;
    return Money::tryParse(text.toStdString());
}

Money requireTypedMoney(const QString& text) {
    if (const std::optional<Money> amount = typedMoney(text)) return *amount;
    // A failed read ends in a FormatException carrying kUnreadableMoney, so the caller's handler
    // can show that message to the user.
    throw FormatException(kUnreadableMoney);
}

QString plainDecimal(double value) { return QString::fromStdString(shortestDecimal(value)); }

namespace {

const QChar noBreakSpace(0x00A0);

}  // namespace

QString wholeNumber(long long value) { return QString::fromStdString(russianWhole(value)); }

QString decimalText(double value, int minDecimals, int maxDecimals) {
    return QString::fromStdString(russianDecimal(value, minDecimals, maxDecimals));
}

QString quantity(double value) { return QString::fromStdString(russianQuantity(value)); }

QString quantityWithUnit(double value, const std::string& unit) {
    return quantity(value) + QLatin1Char(' ') + QString::fromStdString(unit);
}

QString percentText(double value, int decimals) {
    return decimalText(value, decimals, decimals) + noBreakSpace + QLatin1Char('%');
}

QString moneyFieldText(Money amount) { return QString::fromStdString(amount.format(false)); }

QString pluralWord(long long count, const char* one, const char* few, const char* many) {
    // The magnitude is found in unsigned arithmetic, so even the smallest long long negates
    // without overflow; -21 becomes 21 and then takes the singular.
    const unsigned long long n =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    const unsigned long long lastTwo = n % 100;
    const unsigned long long last = n % 10;
    // The teens are tested first because 11 to 14 end in 1 to 4 yet take the many form: 111 gives
    // lastTwo 11 and "many", while 121 gives lastTwo 21 and "one".
    if (lastTwo >= 11 && lastTwo <= 14) return QString::fromUtf8(many);
    if (last == 1) return QString::fromUtf8(one);
    if (last >= 2 && last <= 4) return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

QString countText(long long count, const char* one, const char* few, const char* many) {
    return wholeNumber(count) + QLatin1Char(' ') + pluralWord(count, one, few, many);
}

QString fileSizeText(long long bytes) {
    constexpr double kibibyte = 1024.0;
    const double size = static_cast<double>(bytes);
    // Units are chosen by the magnitude, so a negative size takes the same unit as its positive.
    // For example, 12700 bytes is 12.4 kibibytes and shows as "12,4 КБ".
    if (std::fabs(size) < kibibyte) return wholeNumber(bytes) + QStringLiteral("\u00a0Б");
    if (std::fabs(size) < kibibyte * kibibyte) return decimalText(size / kibibyte, 1, 1) + QStringLiteral("\u00a0КБ");
    if (std::fabs(size) < kibibyte * kibibyte * kibibyte)
        return decimalText(size / (kibibyte * kibibyte), 1, 1) + QStringLiteral("\u00a0МБ");
    return decimalText(size / (kibibyte * kibibyte * kibibyte), 1, 1) + QStringLiteral("\u00a0ГБ");
}

}  // namespace kavro
