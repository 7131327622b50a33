#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/money/money.h"
#include "core/time/period.h"

namespace kavro {

class SqlRow;
class SqlValue;

// Reads the cells of one query row by the rules every record's fromMap shares, so that rows of
// older files (rouble columns, NULLs, text where a number belongs) read alike everywhere.
class RowFields {
public:
    explicit RowFields(const SqlRow& row) : row_(row) {}
    RowFields(SqlRow&&) = delete;  // the reader only refers to the row

    // The cell's text; NULL or a missing column gives the fallback.
    std::string text(std::string_view key, std::string_view fallback = {}) const;
    // The kopecks under key + "_minor"; when that is NULL or missing, the column `key` itself
    // (a rouble column of an older file); neither gives zero. Both go through Money::fromSql,
    // whose integer-as-kopecks and real-as-roubles rule matches the INTEGER and REAL affinity
    // of the two kinds of column.
    Money money(std::string_view key) const;
    // A number as a double; anything else is read as text and parsed, unreadable giving 0.
    double number(std::string_view key) const;
    // The same rule for one cell, for a row read by column position.
    static double numberOf(const SqlValue& value);
    // number truncated toward zero (clamped to the 64-bit range).
    std::int64_t wholeNumber(std::string_view key) const;
    // A 0/1 flag: true only when the number is 1.
    bool flag(std::string_view key) const;
    // A stored UTC time; nothing when NULL or unreadable.
    std::optional<Instant> instant(std::string_view key) const;
    // A stored UTC time, or AppClock's now when it is NULL or unreadable.
    Instant instantOrNow(std::string_view key) const;
    // An integer key; a row without one means the query is wrong (std::invalid_argument).
    std::int64_t id(std::string_view key = "id") const;
    // An integer reference that may be NULL (a whole number in any storage class counts).
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;

private:
    const SqlRow& row_;
};

}  // namespace kavro
