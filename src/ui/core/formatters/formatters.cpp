#include "ui/core/formatters/formatters.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "core/text/number_text.h"
#include "core/text/trim.h"

namespace kavro {

QString dateTimeText(Instant instant) { return QString::fromStdString(localDateTimeText(instant)); }

QString money(double rubles) { return moneyText(Money::fromRubles(rubles)); }

QString moneyText(Money amount) { return QString::fromStdString(amount.format(true)); }

QString quantity(double value) { return QString::fromStdString(wholeOrFixed(value, 2)); }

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
