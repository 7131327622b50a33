#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/money/rounding.h"

namespace kavro {

class SqlValue;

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

    Money operator+(Money other) const { return Money(minor_ + other.minor_); }
    Money operator-(Money other) const { return Money(minor_ - other.minor_); }
    Money operator-() const { return Money(-minor_); }
    Money& operator+=(Money other) { minor_ += other.minor_; return *this; }
    Money& operator-=(Money other) { minor_ -= other.minor_; return *this; }
    Money abs() const { return Money(minor_ < 0 ? -minor_ : minor_); }
    int compareTo(Money other) const { return minor_ < other.minor_ ? -1 : (minor_ > other.minor_ ? 1 : 0); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

    Money multiply(double factor) const;
    Money percent(double p) const;
    std::vector<Money> allocate(int n) const;
    std::vector<Money> allocateByWeights(const std::vector<double>& weights) const;

    // "-1 234,56" with no-break spaces between digit groups; with the symbol "… ₽".
    std::string format(bool withSymbol = false) const;
    std::string toString() const { return format(true); }

private:
    constexpr explicit Money(std::int64_t minor) : minor_(minor) {}
    std::int64_t minor_ = 0;
};

}  // namespace kavro
