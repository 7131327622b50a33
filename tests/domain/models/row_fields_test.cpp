/*
 * Checks RowFields, a typed reader over an SqlRow that is addressed by column name. Each accessor
 * returns a default for a missing, NULL or unreadable cell: zero, empty text, false, nullopt or
 * the AppClock time. The exception is id(), which throws. money() reads kopecks first and rouble
 * columns as a fallback for older files.
 */
#include "domain/models/row_fields.h"

#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"

namespace kavro {
namespace {

// One money reading: a label for the failure message, the row to read and the kopecks expected
// from money("price").
struct MoneyCase {
    const char* scenario;
    SqlRow row;
    std::int64_t kopecks;
};

TEST(RowFieldsTest, MoneyPrefersKopecksThenFallsBackToTheRoubleColumn) {
    // Only "price" is ever passed, so money() finds "price_minor" by itself and looks there first.
    // For example, 1.5 roubles times 100 gives 150 kopecks.
    const MoneyCase cases[] = {
        {"kopeck column", {{"price_minor", 1999}}, 1999},
        {"kopecks win over the generated rouble twin", {{"price_minor", 1999}, {"price", 5.0}}, 1999},
        {"older file with a rouble column only", {{"price", 12.345}}, 1235},
        {"kopeck column NULL falls back to roubles", {{"price_minor", nullptr}, {"price", 1.5}}, 150},
        {"rouble text with a comma", {{"price", "1,5"}}, 150},
        {"unparsable text", {{"price", "x"}}, 0},
        {"both NULL", {{"price_minor", nullptr}, {"price", nullptr}}, 0},
        {"no column at all", {{"name", "Хлеб"}}, 0},
    };
    // money() accepts a decimal comma in rouble text ("1,5" gives 150), while number() below reads
    // "2,5" as 0.
    for (const auto& c : cases) {
        EXPECT_EQ(RowFields(c.row).money("price").minor(), c.kopecks) << c.scenario;
    }
}

struct NumberCase {
    SqlValue value;
    double expected;
};

TEST(RowFieldsTest, NumberReadsNumbersAndParsesTextLeniently) {
    // Text is trimmed and may use exponent form. Results that are not finite read as 0, whether
    // spelled out like "NaN" or overflowing like "1e400".
    const NumberCase cases[] = {
        {3, 3.0},       {2.5, 2.5},   {"2.5", 2.5}, {" 7 ", 7.0},      {"-1e3", -1000.0}, {"", 0.0},
        {nullptr, 0.0}, {"abc", 0.0}, {"NaN", 0.0}, {"Infinity", 0.0}, {"1e400", 0.0},    {"2,5", 0.0},
    };
    for (const auto& c : cases) {
        const SqlRow row{{"stock", c.value}};
        EXPECT_EQ(RowFields(row).number("stock"), c.expected) << "cell: " << c.value.text();
    }
}

TEST(RowFieldsTest, WholeNumberTruncatesAndStaysInRange) {
    const NumberCase cases[] = {
        {7.9, 7}, {-7.9, -7}, {"30", 30}, {nullptr, 0}, {"abc", 0}, {45, 45},
    };
    for (const auto& c : cases) {
        const SqlRow row{{"payment_days", c.value}};
        EXPECT_EQ(RowFields(row).wholeNumber("payment_days"), static_cast<std::int64_t>(c.expected))
            << "cell: " << c.value.text();
    }
    // 1e300 is far outside int64, so wholeNumber clamps to the nearest limit instead of
    // overflowing.
    const SqlRow huge{{"n", 1e300}, {"m", -1e300}};
    EXPECT_EQ(RowFields(huge).wholeNumber("n"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RowFields(huge).wholeNumber("m"), std::numeric_limits<std::int64_t>::min());
}

TEST(RowFieldsTest, TextUsesTheFallbackOnlyForNull) {
    // text() falls back only for NULL or a missing column, so an empty string is kept. Numbers are
    // written in their stored type, so the real 5.0 keeps its ".0".
    const SqlRow row{{"unit", nullptr}, {"empty", ""}, {"count", 12}, {"ratio", 5.0}};
    const RowFields f(row);
    EXPECT_EQ(f.text("unit", "шт"), "шт");
    EXPECT_EQ(f.text("missing", "шт"), "шт");
    EXPECT_EQ(f.text("empty", "шт"), "");
    EXPECT_EQ(f.text("count"), "12");
    EXPECT_EQ(f.text("ratio"), "5.0");
}

TEST(RowFieldsTest, FlagIsTrueOnlyForOne) {
    // 1 in integer, real or text form is true; any other value, including 2 and -1, is false.
    const struct {
        SqlValue value;
        bool expected;
    } cases[] = {
        {1, true}, {1.0, true}, {"1", true}, {0, false}, {2, false}, {-1, false}, {nullptr, false}, {"yes", false},
    };
    for (const auto& c : cases) {
        const SqlRow row{{"archived", c.value}};
        EXPECT_EQ(RowFields(row).flag("archived"), c.expected) << "cell: " << c.value.text();
    }
}

TEST(RowFieldsTest, InstantReadsStoredUtcTextAndNowWhenMissing) {
    const Instant fixed = 1'767'000'000;
    AppClock::FixedNow clock(fixed);
    // The stored text has no zone mark and is read as UTC, matching the Z form parsed below.
    const SqlRow row{{"created_at", "2026-01-05 10:20:30"}, {"bad", "вчера"}, {"none", nullptr}};
    const RowFields f(row);
    const Instant expected = *Period::parseSql(std::string("2026-01-05T10:20:30Z"));
    EXPECT_EQ(f.instant("created_at"), expected);
    EXPECT_EQ(f.instantOrNow("created_at"), expected);
    // instant() reports an unreadable value as nullopt. instantOrNow() replaces an unreadable
    // value, NULL and a missing column with the clock time.
    EXPECT_EQ(f.instant("bad"), std::nullopt);
    EXPECT_EQ(f.instantOrNow("bad"), fixed);
    EXPECT_EQ(f.instantOrNow("none"), fixed);
    EXPECT_EQ(f.instantOrNow("absent"), fixed);
}

TEST(RowFieldsTest, IdMustBeAnInteger) {
    const SqlRow good{{"id", 42}};
    EXPECT_EQ(RowFields(good).id(), 42);
    // id() requires an integer cell. A missing or NULL cell, the text "42" and the real 42.0 all
    // throw std::invalid_argument.
    for (const SqlRow& row : {SqlRow{}, SqlRow{{"id", nullptr}}, SqlRow{{"id", "42"}}, SqlRow{{"id", 42.0}}}) {
        EXPECT_THROW(RowFields(row).id(), std::invalid_argument) << "cell: " << row["id"].text();
    }
}

TEST(RowFieldsTest, OptionalIntegerIsNoneForNull) {
    const SqlRow row{{"product_id", 7}, {"gone", nullptr}};
    EXPECT_EQ(RowFields(row).optionalInteger("product_id"), 7);
    EXPECT_EQ(RowFields(row).optionalInteger("gone"), std::nullopt);
}

}  // namespace
}  // namespace kavro
