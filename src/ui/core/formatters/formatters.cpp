#include "ui/core/formatters/formatters.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "core/text/number_text.h"
#include "core/text/trim.h"

namespace kavro {

QString dateTimeText(Instant instant) { return QString::fromStdString(localDateTimeText(instant)); }

QString dateText(Instant instant) { return dateTimeText(instant).section(QLatin1Char(' '), 0, 0); }

QDate calendarDate(Instant instant) {
    const std::tm local = localTime(instant);
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

Instant midnightOf(QDate date) { return localInstant(date.year(), date.month(), date.day()); }

QString money(double rubles) { return moneyText(Money::fromRubles(rubles)); }

QString moneyText(Money amount) { return QString::fromStdString(amount.format(true)); }

QString quantity(double value) { return QString::fromStdString(wholeOrFixed(value, 2)); }

Money moneyFrom(const QString& text, Money fallback) { return Money::tryParse(text.toStdString()).value_or(fallback); }

namespace {

std::optional<double> readNumber(const QString& text) {
    std::string cleaned = replaceAll(trim(text.toStdString()), " ", "");
    cleaned = replaceAll(std::move(cleaned), ",", ".");
    double value = 0;
    if (!parseDouble(cleaned, value)) return std::nullopt;
    return value;
}

}  // namespace

double numberFrom(const QString& text) { return readNumber(text).value_or(0.0); }

std::optional<double> typedNumber(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    return readNumber(text);
}

std::optional<Money> typedMoney(const QString& text) {
    if (text.trimmed().isEmpty()) return Money::zero;
    return Money::tryParse(text.toStdString());
}

QString plainDecimal(double value) { return QString::fromStdString(shortestDecimal(value)); }

}  // namespace kavro
