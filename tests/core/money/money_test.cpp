/*
 * Tests Money as an integer count of kopecks: reading SQL values, parsing typed text, arithmetic
 * and rounding, overflow detection, splitting into shares and formatting. Most tests walk a table
 * of inputs and expected minor units and tag each check with its input, so a failing row names
 * itself. The overflow test pushes each operation past the int64 limits and expects MoneyOverflow
 * with a fixed message, then checks that the limits themselves stay representable.
 */
#include "core/money/money.h"

#include <functional>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/sql/sql_value.h"

namespace kavro {
namespace {

// Reduces shares to kopeck counts so vectors compare with EXPECT_EQ and print readably.
std::vector<std::int64_t> minors(const std::vector<Money>& shares) {
    std::vector<std::int64_t> out;
    for (Money m : shares) out.push_back(m.minor());
    return out;
}

TEST(Money, FromSqlReadsKopecksRoublesAndText) {
    // A null SQL value reads as zero.
    EXPECT_EQ(Money::fromSql(SqlValue()), Money::zero);
    EXPECT_EQ(Money::fromSql(SqlValue(150)).minor(), 150);
    EXPECT_EQ(Money::fromSql(SqlValue(1.5)).minor(), 150);
    // 12.345 roubles is 1234.5 kopecks, expected as 1235, so the half kopeck rounds up.
    EXPECT_EQ(Money::fromSql(SqlValue(12.345)).minor(), 1235);
    EXPECT_EQ(Money::fromSql(SqlValue("1,5")).minor(), 150);
    // Unparsable text and an out-of-range number both read as zero rather than throwing.
    EXPECT_EQ(Money::fromSql(SqlValue("x")), Money::zero);
    EXPECT_EQ(Money::fromSql(SqlValue("1e400")), Money::zero);
}

TEST(Money, TryParseTakesTypedAmounts) {
    // Amounts are in roubles: "0,285" is 28.5 kopecks, giving 29, and "1e3" is 1000 roubles,
    // giving 100000 kopecks.
    const std::pair<const char*, std::int64_t> accepted[] = {
        {"1 234,50 ₽", 123450},
        {"1\u00A0234,50\u00A0₽", 123450},
        {"1234.5", 123450},
        {"  -7 ", -700},
        {"0,285", 29},
        {"1e3", 100000},
        {"+2", 200},
        // Other programs group digits with the narrow, thin or figure space, or the ideographic one.
        {"1\u202F000,50", 100050},
        {"1\u202F234\u202F567,89\u202F₽", 123456789},
        {"\u202F12,5\u202F", 1250},
        {"1\u2009000", 100000},
        {"1\u2007000", 100000},
        {"1\u3000000", 100000},
        {"\t5,5\n", 550},
    };
    for (const auto& [text, minor] : accepted) {
        const auto m = Money::tryParse(text);
        ASSERT_TRUE(m.has_value()) << text;
        EXPECT_EQ(m->minor(), minor) << text;
    }
    // "1e17" roubles is 1e19 kopecks, beyond the int64 maximum of about 9.22e18. Leading and
    // trailing whitespace is accepted, but a zero-width space, apostrophe or newline inside the
    // digits is not.
    for (const char* text : {"", "   ", "₽", "abc", "1,2,3", "NaN", "nan", "inf", "Infinity", "-Infinity", "1e400",
                             "1e17", "--5", "+-5", "0x10", "\u202F", "1\u200B000", "1'000", "1\n000"}) {
        EXPECT_FALSE(Money::tryParse(text).has_value()) << text;
    }
}

TEST(Money, ArithmeticIsExactAndScalingRoundsHalfUp) {
    const Money a = Money::fromMinor(1050);
    const Money b = Money::fromMinor(-300);
    EXPECT_EQ((a + b).minor(), 750);
    EXPECT_EQ((a - b).minor(), 1350);
    EXPECT_EQ((-a).minor(), -1050);
    EXPECT_EQ(b.abs().minor(), 300);
    EXPECT_LT(b.compareTo(a), 0);
    EXPECT_EQ(a.compareTo(Money::fromMinor(1050)), 0);
    EXPECT_DOUBLE_EQ(a.toDouble(), 10.5);
    EXPECT_EQ(Money::fromMinor(333).multiply(1.5).minor(), 500);  // 499.5 rounds up
    // -499.5 gives -500, so halves round away from zero.
    EXPECT_EQ(Money::fromMinor(-333).multiply(1.5).minor(), -500);
    // Six percent of 100 roubles is 6 roubles, or 600 kopecks.
    EXPECT_EQ(Money::fromMinor(10000).percent(6).minor(), 600);
    EXPECT_EQ(Money::fromRubles(0.285).minor(), 29);
    EXPECT_EQ(Money::sum({}), Money::zero);
    // 1050 - 300 + 1050 = 1800.
    EXPECT_EQ(Money::sum({a, b, a}).minor(), 1800);
}

TEST(Money, EveryOperationBeyondTheInt64RangeRaisesInsteadOfWrapping) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Money top = Money::fromMinor(kMax);
    const Money bottom = Money::fromMinor(kMin);
    const Money kopeck = Money::fromMinor(1);
    const struct {
        const char* name;
        std::function<Money()> operation;
    } overflowing[] = {
        {"a + b", [&] { return top + kopeck; }},
        {"a - b", [&] { return bottom - kopeck; }},
        {"a - (-b)", [&] { return top - (-kopeck); }},
        {"-a", [&] { return -bottom; }},
        {"abs", [&] { return bottom.abs(); }},
        {"+=",
         [&] {
             Money m = top;
             m += kopeck;
             return m;
         }},
        {"-=",
         [&] {
             Money m = bottom;
             m -= kopeck;
             return m;
         }},
        {"sum",
         [&] {
             return Money::sum({top, kopeck});
         }},
        {"sum of two halves and a kopeck",
         [&] {
             // kMax is odd, so kMax / 2 + 1 twice adds up to kMax + 1, just one kopeck past the
             // limit.
             return Money::sum({Money::fromMinor(kMax / 2 + 1), Money::fromMinor(kMax / 2 + 1)});
         }},
        {"multiply", [&] { return top.multiply(2.0); }},
        {"multiply to infinity", [&] { return top.multiply(1e300); }},
        {"percent", [&] { return Money::fromMinor(kMax / 2).percent(300); }},
        {"fromRubles", [] { return Money::fromRubles(1e17); }},
        {"fromRubles to infinity", [] { return Money::fromRubles(1e307); }},
        {"allocateByWeights",
         [&] {
             // The weights -1 and 2 sum to 1, so the share for weight 2 would be twice top.
             return top.allocateByWeights({-1.0, 2.0}).front();
         }},
    };
    for (const auto& c : overflowing) {
        SCOPED_TRACE(c.name);
        try {
            c.operation();
            // Reached only when the operation returned normally.
            ADD_FAILURE() << "no overflow raised";
        } catch (const MoneyOverflow& e) {
            EXPECT_STREQ(e.what(), "Сумма слишком велика");
        }
    }
    // The edges themselves are amounts.
    EXPECT_EQ((top - kopeck + kopeck).minor(), kMax);
    EXPECT_EQ((bottom + kopeck - kopeck).minor(), kMin);
    // -top fits, while -bottom cannot, because |kMin| is kMax + 1.
    EXPECT_EQ((-top).minor(), -kMax);
    // top and -top cancel first, so the running total never leaves the range.
    EXPECT_EQ(Money::sum({top, -top, bottom}).minor(), kMin);
    // Seventeen nines in roubles is about 1e19 kopecks, past kMax.
    EXPECT_FALSE(Money::tryParse("99999999999999999").has_value());
}

TEST(Money, AllocateSplitsWithinOneKopeck) {
    struct Case {
        std::int64_t amount;
        int n;
        std::vector<std::int64_t> expected;
    };
    // 100 / 3 is 33 with 1 left over, and the extra kopeck goes to the first share. Negative
    // amounts mirror this. With 2 / 4, the first two shares get one kopeck each.
    const Case cases[] = {
        {100, 3, {34, 33, 33}}, {-100, 3, {-34, -33, -33}}, {5, 1, {5}}, {2, 4, {1, 1, 0, 0}}, {0, 2, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(minors(Money::fromMinor(c.amount).allocate(c.n)), c.expected) << c.amount;
}

TEST(Money, AllocateByWeightsAlwaysAddsUpToTheAmount) {
    struct Case {
        std::int64_t amount;
        std::vector<double> weights;
        std::vector<std::int64_t> expected;
    };
    // All-zero weights split equally, so 5 becomes 3 and 2. A single non-zero weight takes
    // everything. Large equal weights split exactly like 1, 1, 1.
    const Case cases[] = {
        {1000, {1, 1, 1}, {334, 333, 333}},
        {100, {3, 1}, {75, 25}},
        {5, {0, 0}, {3, 2}},
        {-1000, {1, 1, 1}, {-334, -333, -333}},
        {1000, {30000, 0, 0}, {1000, 0, 0}},
        {1000, {10000, 10000, 10000}, {334, 333, 333}},
        {1, {1, 1, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(minors(Money::fromMinor(c.amount).allocateByWeights(c.weights)), c.expected) << c.amount;
    }
}

TEST(Money, EmptySplitsAreProgrammingErrors) {
    // Both a zero count and a negative count are rejected.
    for (int n : {0, -1}) {
        try {
            Money::fromMinor(100).allocate(n);
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Нужна хотя бы одна доля");
        }
    }
    EXPECT_THROW(Money::fromMinor(100).allocateByWeights({}), std::invalid_argument);
}

TEST(Money, FormatGroupsRoublesWithNoBreakSpaces) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0,00"},
        {1, "0,01"},
        {-5, "-0,05"},
        {100000, "1\u00A0000,00"},
        {123456789, "1\u00A0234\u00A0567,89"},
        {99999, "999,99"},
        {std::numeric_limits<std::int64_t>::min(), "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08"},
        {std::numeric_limits<std::int64_t>::max(), "92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,07"},
    };
    for (const auto& [minor, text] : cases) EXPECT_EQ(Money::fromMinor(minor).format(), text) << minor;
    // With true, format appends a no-break space and the rouble sign; toString gives the same
    // text.
    EXPECT_EQ(Money::fromMinor(1000000).format(true), "10\u00A0000,00\u00A0₽");
    EXPECT_EQ(Money::fromMinor(1000000).toString(), "10\u00A0000,00\u00A0₽");
}

}  // namespace
}  // namespace kavro
