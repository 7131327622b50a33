#include "ui/core/formatters/formatters.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "core/text/number_text.h"
#include "core/text/trim.h"

namespace kavro {

QString dateTimeText(Instant instant) {
    const std::tm local = localTime(instant);
    const auto field = [](int number, int width) { return QString::number(number).rightJustified(width, u'0'); };
    return field(local.tm_mday, 2) + u'.' + field(local.tm_mon + 1, 2) + u'.' + field(local.tm_year + 1900, 4) +
           u' ' + field(local.tm_hour, 2) + u':' + field(local.tm_min, 2);
}

QString money(double rubles) { return moneyText(Money::fromRubles(rubles)); }

QString moneyText(Money amount) { return QString::fromStdString(amount.format(true)); }

QString quantity(double value) {
    if (!std::isfinite(value)) return QString::fromStdString(shortestDecimal(value));
    const bool whole = value == std::round(value);
    if (whole && value == 0) return QStringLiteral("0");
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, whole ? 0 : 2);
    return QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
}

Money moneyFrom(const QString& text, Money fallback) {
    return Money::tryParse(text.toStdString()).value_or(fallback);
}

double numberFrom(const QString& text) {
    std::string cleaned = replaceAll(trim(text.toStdString()), " ", "");
    cleaned = replaceAll(std::move(cleaned), ",", ".");
    double value = 0;
    return parseDouble(cleaned, value) ? value : 0.0;
}

}  // namespace kavro
