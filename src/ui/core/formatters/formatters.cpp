#include "ui/core/formatters/formatters.h"

#include <algorithm>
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

Money moneyFrom(const QString& text, Money fallback) { return Money::tryParse(text.toStdString()).value_or(fallback); }

namespace {

std::optional<double> readNumber(const QString& text) {
    // The group separators the formatters write (no-break spaces, and the narrow one other
    // programs copy in) read like blanks, so a field's own text reads back.
    QString typed = text;
    typed.remove(QChar(0x00A0));
    typed.remove(QChar(0x202F));
    std::string cleaned = replaceAll(trim(typed.toStdString()), " ", "");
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

namespace {

const QChar noBreakSpace(0x00A0);

// "1234567" as "1 234 567".
QString grouped(const QString& digits) {
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) result += noBreakSpace;
        result += digits[i];
    }
    return result;
}

}  // namespace

QString wholeNumber(long long value) {
    // The magnitude as unsigned, so the smallest value has one too.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const QString text = grouped(QString::number(magnitude));
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString decimalText(double value, int minDecimals, int maxDecimals) {
    if (!std::isfinite(value)) return plainDecimal(value);
    QString text = QString::number(std::fabs(value), 'f', maxDecimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    const auto allZeros = [](const QString& digits) {
        return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
    };
    const bool zero = allZeros(whole) && allZeros(fraction);
    QString result = grouped(whole);
    if (!fraction.isEmpty()) result += QLatin1Char(',') + fraction;
    // A value that rounds to zero has no sign: "-0,0" reads as a fault.
    return value < 0 && !zero ? QLatin1Char('-') + result : result;
}

QString quantity(double value) {
    // A quantity shows at most thousandths; one that rounds to a whole number shows none.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    if (std::isfinite(rounded) && rounded == std::round(rounded) && std::fabs(rounded) < 9.0e18) {
        return wholeNumber(static_cast<long long>(rounded));
    }
    return decimalText(value, 2, 3);
}

QString percentText(double value, int decimals) {
    return decimalText(value, decimals, decimals) + noBreakSpace + QLatin1Char('%');
}

QString moneyFieldText(Money amount) { return QString::fromStdString(amount.format(false)); }

QString pluralWord(long long count, const char* one, const char* few, const char* many) {
    const unsigned long long n =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    const unsigned long long lastTwo = n % 100;
    const unsigned long long last = n % 10;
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
    if (std::fabs(size) < kibibyte) return wholeNumber(bytes) + QStringLiteral("\u00a0Б");
    if (std::fabs(size) < kibibyte * kibibyte) return decimalText(size / kibibyte, 1, 1) + QStringLiteral("\u00a0КБ");
    if (std::fabs(size) < kibibyte * kibibyte * kibibyte)
        return decimalText(size / (kibibyte * kibibyte), 1, 1) + QStringLiteral("\u00a0МБ");
    return decimalText(size / (kibibyte * kibibyte * kibibyte), 1, 1) + QStringLiteral("\u00a0ГБ");
}

}  // namespace kavro
