#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/money/rounding.h"

namespace kavro {

class SqlValue;

// An amount of money beyond what 64 bits of kopecks hold: the result of a sum, a difference or a
// product that would otherwise wrap round to a wrong amount.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("Сумма слишком велика") {}
};

// An amount of money as a whole number of kopecks; immutable.
class Money {
public:
    constexpr Money() = default;

    static constexpr Money fromMinor(std::int64_t minor) { return Money(minor); }
    static Money fromRubles(double rubles);
    // A database cell: NULL is zero, an integer is kopecks, a real is roubles, text is parsed.
    static Money fromSql(const SqlValue& value);
    // Text typed by a user ("1 234,50 ₽"); nothing for empty or unparsable text.
    static std::optional<Money> tryParse(const std::string& text);
    static Money sum(const std::vector<Money>& amounts);
    static const Money zero;

    constexpr std::int64_t minor() const { return minor_; }
    double toDouble() const { return static_cast<double>(minor_) / 100.0; }

    // Exact and checked: a result beyond the int64 range raises MoneyOverflow, never wraps.
    Money operator+(Money other) const { return Money(checkedAdd(minor_, other.minor_)); }
    Money operator-(Money other) const { return Money(checkedSubtract(minor_, other.minor_)); }
    Money operator-() const { return Money(checkedSubtract(0, minor_)); }
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money abs() const { return minor_ < 0 ? -*this : *this; }
    int compareTo(Money other) const { return minor_ < other.minor_ ? -1 : (minor_ > other.minor_ ? 1 : 0); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

    Money multiply(double factor) const;
    Money percent(double p) const;
    std::vector<Money> allocate(int n) const;
    std::vector<Money> allocateByWeights(const std::vector<double>& weights) const;

    // Rounded with halfUp like every product and share (so beyond the int64 range they raise
    // MoneyOverflow); a NaN or infinite factor is roundToInt's argument error.
    // "-1 234,56" with no-break spaces between digit groups; with the symbol "… ₽".
    std::string format(bool withSymbol = false) const;
    std::string toString() const { return format(true); }

private:
    constexpr explicit Money(std::int64_t minor) : minor_(minor) {}
    static std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
        std::int64_t result = 0;
        if (__builtin_add_overflow(a, b, &result)) throwOverflow();
        return result;
    }
    static std::int64_t checkedSubtract(std::int64_t a, std::int64_t b) {
        std::int64_t result = 0;
        if (__builtin_sub_overflow(a, b, &result)) throwOverflow();
        return result;
    }
    // A finite amount of kopecks as a double, rounded; beyond the int64 range raises MoneyOverflow.
    static std::int64_t rounded(Rounding mode, double kopecks);
    [[noreturn]] static void throwOverflow();

    std::int64_t minor_ = 0;
};

}  // namespace kavro
