/*
 * Implements Money's conversions, arithmetic, shares and text. Each path from a double goes
 * through rounded, which turns finite kopecks beyond the int64 range into MoneyOverflow before
 * roundToInt sees them. Sums and differences use the header's checked helpers. The share methods
 * build their shares so that they add back up to the amount.
 */
#include "core/money/money.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/sql/sql_value.h"
#include "core/text/number_text.h"
#include "core/text/trim.h"

namespace kavro {

const Money Money::zero = Money::fromMinor(0);

namespace {
constexpr const char* kNoShares = "Нужна хотя бы одна доля";
constexpr const char* kNbsp = "\u00A0";
}  // namespace

void Money::throwOverflow() { throw MoneyOverflow(); }

std::int64_t Money::rounded(Rounding mode, double kopecks) {
    // 2^63 and beyond cannot be kopecks; below it roundToInt's result always fits.
    constexpr double limit = 9223372036854775808.0;
    // NaN and infinities pass on so that roundToInt raises its argument error for them; only
    // finite values out of range become MoneyOverflow.
    if (std::isfinite(kopecks) && std::fabs(kopecks) >= limit) throwOverflow();
    return roundToInt(mode, kopecks);
}

Money Money::fromRubles(double rubles) {
    const double kopecks = rubles * 100.0;
    // A finite rouble amount whose product overflows to infinity is MoneyOverflow; an infinite or
    // NaN input is left to roundToInt.
    if (std::isinf(kopecks) && std::isfinite(rubles)) throwOverflow();
    return Money(rounded(Rounding::halfUp, kopecks));
}

Money Money::fromSql(const SqlValue& value) {
    if (value.isNull()) return zero;
    if (value.isInteger()) return Money(value.integer());
    if (value.isReal()) return fromRubles(value.real());
    // Text that does not parse, or that overflows, reads as zero instead of raising.
    return tryParse(value.text()).value_or(zero);
}

std::optional<Money> Money::tryParse(const std::string& text) {
    double rubles = 0;
    // The rouble sign goes before parsing, so "1 234,50 ₽" becomes 1234.5 roubles and then 123450
    // kopecks.
    if (!parseTypedNumber(replaceAll(text, "₽", ""), rubles)) return std::nullopt;
    try {
        return fromRubles(rubles);
    } catch (const MoneyOverflow&) {
        return std::nullopt;  // finite but beyond what kopecks can hold
    }
}

Money Money::sum(const std::vector<Money>& amounts) {
    Money total;
    for (Money m : amounts) total += m;
    return total;
}

Money Money::multiply(double factor) const {
    const double product = static_cast<double>(minor_) * factor;
    if (std::isinf(product) && std::isfinite(factor)) throwOverflow();
    return Money(rounded(Rounding::halfUp, product));
}

// For example, 5 percent of 20000 kopecks multiplies by 0.05 and gives 1000 kopecks.
Money Money::percent(double p) const { return multiply(p / 100.0); }

std::vector<Money> Money::allocate(int n) const {
    if (n <= 0) throw std::invalid_argument(kNoShares);
    // Division truncates toward zero, so the remainder keeps the amount's sign and is spread one
    // kopeck at a time over the first shares: 10 in 3 gives 4, 3, 3; -10 gives -4, -3, -3.
    const std::int64_t base = minor_ / n;
    const std::int64_t r = minor_ - base * n;
    const std::int64_t step = r > 0 ? 1 : (r < 0 ? -1 : 0);
    const std::int64_t extra = r < 0 ? -r : r;
    std::vector<Money> shares;
    shares.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) shares.push_back(Money(base + (i < extra ? step : 0)));
    return shares;
}

std::vector<Money> Money::allocateByWeights(const std::vector<double>& weights) const {
    if (weights.empty()) throw std::invalid_argument(kNoShares);
    double total = 0;
    for (double w : weights) total += w;
    // Weights that sum to zero fall back to equal shares instead of dividing by zero.
    if (total == 0.0) return allocate(static_cast<int>(weights.size()));
    std::vector<Money> shares;
    shares.reserve(weights.size());
    std::int64_t placed = 0;
    for (double w : weights) {
        // Each share is rounded toward zero; the kopecks this leaves out are placed below: 100
        // kopecks by weights 1, 1, 1 gives 33 each, with 1 left over.
        const std::int64_t share = rounded(Rounding::down, static_cast<double>(minor_) * w / total);
        shares.push_back(Money(share));
        placed = checkedAdd(placed, share);
    }
    std::int64_t rest = checkedSubtract(minor_, placed);
    const std::int64_t step = rest > 0 ? 1 : -1;
    // The rest goes one kopeck at a time round the shares from the first, wrapping as needed, so
    // the example ends as 34, 33, 33.
    for (std::size_t i = 0; rest != 0; i = (i + 1) % shares.size()) {
        shares[i] = shares[i] + Money(step);
        rest -= step;
    }
    return shares;
}

std::string Money::format(bool withSymbol) const {
    const bool negative = minor_ < 0;
    // Unsigned magnitude so that the most negative amount has one too.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(minor_ + 1)) + 1u : static_cast<std::uint64_t>(minor_);
    const std::string roubles = std::to_string(magnitude / 100u);
    const unsigned kopecks = static_cast<unsigned>(magnitude % 100u);
    std::string out;
    if (negative) out += '-';
    const std::size_t len = roubles.size();
    for (std::size_t i = 0; i < len; ++i) {
        // A no-break space comes before each group of three digits counted from the right: 1234567
        // roubles reads 1 234 567.
        if (i > 0 && (len - i) % 3 == 0) out += kNbsp;
        out += roubles[i];
    }
    out += ',';
    // Kopecks always take two digits, so 5 kopecks is ",05".
    out += static_cast<char>('0' + kopecks / 10);
    out += static_cast<char>('0' + kopecks % 10);
    if (withSymbol) {
        out += kNbsp;
        out += "₽";
    }
    return out;
}

}  // namespace kavro
