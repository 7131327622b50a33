/*
 * Implements the shared cell readers over one borrowed SqlRow: each getter looks up a column by
 * name and applies a fixed fallback instead of failing, except id, which throws. number underlies
 * wholeNumber and flag, and instant underlies instantOrNow, so changing number's parsing also
 * changes how those readers behave.
 */
#include "domain/models/row_fields.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/sql/sql_row.h"
#include "core/text/number_text.h"
#include "core/text/trim.h"
#include "core/time/app_clock.h"

namespace kavro {

std::string RowFields::text(std::string_view key, std::string_view fallback) const {
    const SqlValue& value = row_[key];
    return value.isNull() ? std::string(fallback) : value.text();
}

Money RowFields::money(std::string_view key) const {
    std::string minorKey(key);
    minorKey += "_minor";
    const SqlValue& minor = row_[minorKey];
    // The _minor column wins whenever it is not NULL, even if key holds another value: total_minor
    // 12345 with total 99.0 reads as 12345 kopecks.
    return Money::fromSql(minor.isNull() ? row_[key] : minor);
}

double RowFields::number(std::string_view key) const { return numberOf(row_[key]); }

double RowFields::numberOf(const SqlValue& value) {
    if (value.isNumber()) return *value.toDouble();
    double parsed = 0;
    // Text " 12.5 " is trimmed and gives 12.5; "abc" gives 0, so an unreadable cell cannot be told
    // apart from a real zero.
    return parseDouble(trim(value.text()), parsed) ? parsed : 0.0;
}

std::int64_t RowFields::wholeNumber(std::string_view key) const {
    const SqlValue& value = row_[key];
    // An INTEGER cell is returned as stored, avoiding the double path, which loses precision above
    // 2^53.
    if (value.isInteger()) return value.integer();
    const double d = std::trunc(number(key));
    // A cast of a double outside the 64-bit range is undefined; 2^63 is exactly representable.
    constexpr double limit = 9223372036854775808.0;
    // NaN compares false with both limits and would reach the cast, so it is caught first.
    if (std::isnan(d)) return 0;
    if (d >= limit) return std::numeric_limits<std::int64_t>::max();
    if (d < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// A stored 1.0 or the text "1" counts as true; 2, -1 or "yes" count as false.
bool RowFields::flag(std::string_view key) const { return number(key) == 1.0; }

std::optional<Instant> RowFields::instant(std::string_view key) const { return Period::parseSql(row_[key]); }

Instant RowFields::instantOrNow(std::string_view key) const {
    if (const auto at = instant(key)) return *at;
    // Uses a new AppClock on each call, so two empty time columns of one row can get slightly
    // different times.
    return AppClock().now();
}

std::int64_t RowFields::id(std::string_view key) const {
    const SqlValue& value = row_[key];
    // Unlike the other readers there is no fallback here: only a cell that isInteger accepts
    // passes, and the message quotes the cell's text.
    if (!value.isInteger()) {
        throw std::invalid_argument("Столбец " + std::string(key) + " должен быть целым числом, а в строке «" +
                                    value.text() + "»");
    }
    return value.integer();
}

std::optional<std::int64_t> RowFields::optionalInteger(std::string_view key) const { return row_[key].toInt(); }

}  // namespace kavro
