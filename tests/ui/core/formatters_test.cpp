/*
 * Tests the Russian formatting and parsing helpers. Numbers and money are written with a comma
 * before the decimals and a non-breaking space between thousands; the parsers read those texts
 * back, accept other blanks between digits, and either fall back or refuse on bad input. Most
 * cases are tables that pair an input with the expected text or value. Round-trip tests feed each
 * formatter's output into the matching parser, and a scoped TZ variable fixes the local zone for
 * date text.
 */
#include "ui/core/formatters/formatters.h"

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/period.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

// U+00A0 is the group separator the formatters write, so expected strings are built from it to
// match exactly.
const QString nbsp(QChar(0x00A0));

TEST(FormattersTest, QuantityIsRussianWithUpToThreeDecimals) {
    // quantity writes whole values with no decimals and fractional ones with two to three,
    // rounding past the third: 1.0004 gives "1", 2.5 gives "2,50", and -0.0 gives "0" with no
    // sign.
    const std::pair<double, QString> cases[] = {
        {2.0, "2"},
        {2.5, "2,50"},
        {-1.0, "-1"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.125, "0,125"},
        {1.005, "1,005"},
        {1.0004, "1"},
        {-2.5, "-2,50"},
        {1250.0, "1" + nbsp + "250"},
        {1234567.0, "1" + nbsp + "234" + nbsp + "567"},
        {12345.75, "12" + nbsp + "345,75"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(quantity(value), text) << value;
}

TEST(FormattersTest, WhatAFieldShowsReadsBack) {
    for (const double value : {0.125, 2.5, 1250.0, 1234567.25, -3.75}) {
        // Exact double equality holds because each value has at most three decimals, which
        // quantity and decimalText(…, 0, 3) keep.
        EXPECT_DOUBLE_EQ(numberFrom(quantity(value)), value) << value;
        EXPECT_DOUBLE_EQ(typedNumber(decimalText(value, 0, 3)).value_or(-1), value) << value;
    }
    for (const std::int64_t minor : {0LL, 124950LL, 123456789LL, -5LL}) {
        EXPECT_EQ(typedMoney(moneyFieldText(Money::fromMinor(minor))), Money::fromMinor(minor)) << minor;
    }
}

TEST(FormattersTest, RoublesAndMoneyReadTheSame) {
    EXPECT_EQ(money(1234.5), "1" + nbsp + "234,50" + nbsp + "₽");
    EXPECT_EQ(money(0), "0,00" + nbsp + "₽");
    // Money rounds to two decimals: -1234567.891 becomes "-1 234 567,89", with the rouble sign
    // after a non-breaking space.
    EXPECT_EQ(money(-1234567.891), "-1" + nbsp + "234" + nbsp + "567,89" + nbsp + "₽");
    // 123450 minor units equal money(1234.5), so a minor unit is a hundredth.
    EXPECT_EQ(moneyText(Money::fromMinor(123450)), money(1234.5));
}

TEST(FormattersTest, NumberFromTypedText) {
    // numberFrom never fails: unreadable text such as "abc", "" or "1,2,3" gives 0, and both a
    // comma and a dot read as the decimal separator.
    const std::pair<QString, double> cases[] = {
        {" 1 234,5 ", 1234.5},
        {"2.75", 2.75},
        {"-3", -3.0},
        {"abc", 0.0},
        {"", 0.0},
        // The formatters' own group separators read as the blanks they stand for.
        {"1" + nbsp + "234", 1234.0},
        {QStringLiteral("12\u202f500,5"), 12500.5},
        {"1,2,3", 0.0},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(numberFrom(text), value) << text.toStdString();
}

TEST(FormattersTest, MoneyFromFallsBackWhenNothingIsTyped) {
    // Empty or unreadable text gives the fallback, Money::zero by default; the rouble sign and
    // spaces are dropped before reading.
    EXPECT_EQ(moneyFrom(""), Money::zero);
    EXPECT_EQ(moneyFrom("", Money::fromMinor(500)), Money::fromMinor(500));
    EXPECT_EQ(moneyFrom("1 234,56 ₽"), Money::fromMinor(123456));
    EXPECT_EQ(moneyFrom("xyz", Money::fromMinor(7)), Money::fromMinor(7));
}

TEST(FormattersTest, ATypedAmountReadsWithAnySpaceBetweenItsDigitsAndIsNeverTakenForZero) {
    const struct {
        QString text;
        std::optional<std::int64_t> minor;  // none: refused
    } cases[] = {
        {QStringLiteral("1\u202F000,50"), 100050},
        {QStringLiteral("1\u00A0000,50"), 100050},
        {QStringLiteral("1\u2009000"), 100000},
        {QStringLiteral(" 2 500 ₽ "), 250000},
        {QString(), 0},
        {QStringLiteral("\u202F\u00A0"), 0},
        {QStringLiteral("1О0"), std::nullopt},
        {QStringLiteral("12,5,0"), std::nullopt},
        {QStringLiteral("₽"), std::nullopt},
    };
    for (const auto& c : cases) {
        // typedMoney and requireTypedMoney must agree. A value from one is returned by the other,
        // and where typedMoney gives none, requireTypedMoney throws FormatException with the fixed
        // message. Blank-only text reads as zero, but a letter among the digits, two commas or a
        // lone sign is refused.
        const std::optional<Money> expected =
            c.minor ? std::optional<Money>(Money::fromMinor(*c.minor)) : std::optional<Money>();
        EXPECT_EQ(typedMoney(c.text), expected) << c.text.toStdString();
        if (expected) {
            EXPECT_EQ(requireTypedMoney(c.text), *expected) << c.text.toStdString();
        } else {
            try {
                requireTypedMoney(c.text);
                ADD_FAILURE() << c.text.toStdString() << " was read";
            } catch (const FormatException& e) {
                EXPECT_STREQ(e.what(), "Введите сумму числом");
            }
        }
    }
    EXPECT_DOUBLE_EQ(numberFrom(QStringLiteral("2\u2009500,5")), 2500.5);
    EXPECT_EQ(typedNumber(QStringLiteral("1\u202F250")), 1250.0);
}

TEST(FormattersTest, RussianNumberTexts) {
    EXPECT_EQ(wholeNumber(20013), "20" + nbsp + "013");
    EXPECT_EQ(wholeNumber(-1234567), "-1" + nbsp + "234" + nbsp + "567");
    EXPECT_EQ(wholeNumber(999), "999");
    const std::tuple<double, int, int, QString> decimals[] = {
        {2.5, 0, 3, "2,5"},
        {1234.5, 2, 2, "1" + nbsp + "234,50"},
        {0.125, 2, 3, "0,125"},
        {1.0, 0, 3, "1"},
        {-0.0004, 0, 3, "0"},
        {-2.25, 1, 1, "-2,3"},
        {1e6, 0, 0, "1" + nbsp + "000" + nbsp + "000"},
    };
    // decimalText(value, least, most) always shows `least` decimals and rounds to `most`: -2.25
    // with one decimal gives "-2,3", and -0.0004 rounds to zero and loses its sign.
    for (const auto& [value, least, most, text] : decimals) EXPECT_EQ(decimalText(value, least, most), text) << value;
    // Percent text keeps one decimal, so 59.34 shows as "59,3".
    EXPECT_EQ(percentText(59.34), "59,3" + nbsp + "%");
    EXPECT_EQ(moneyFieldText(Money::fromMinor(124950)), "1" + nbsp + "249,50");
    EXPECT_EQ(moneyFrom(moneyFieldText(Money::fromMinor(124950))), Money::fromMinor(124950));
    EXPECT_EQ(fileSizeText(512), "512" + nbsp + "Б");
    // File sizes step by 1024: 1536 bytes show as 1,5 КБ, and 3*1024*1024/2 = 1572864 shows as 1,5
    // МБ.
    EXPECT_EQ(fileSizeText(1536), "1,5" + nbsp + "КБ");
    EXPECT_EQ(fileSizeText(3 * 1024 * 1024 / 2), "1,5" + nbsp + "МБ");
}

TEST(FormattersTest, CountsTakeTheirPluralForm) {
    const std::pair<long long, QString> cases[] = {
        {1, "1 позиция"},     {2, "2 позиции"},   {4, "4 позиции"},     {5, "5 позиций"},
        {11, "11 позиций"},   {12, "12 позиций"}, {21, "21 позиция"},   {22, "22 позиции"},
        {111, "111 позиций"}, {0, "0 позиций"},   {101, "101 позиция"}, {1004, "1" + nbsp + "004 позиции"},
    };
    // The form follows the last digits: 1, 21 and 101 take the first; 2, 4, 22 and 1004 take the
    // second; 0, 5, 11, 12 and 111 take the third. The count itself is grouped, as 1004 shows.
    for (const auto& [count, text] : cases) EXPECT_EQ(countText(count, "позиция", "позиции", "позиций"), text) << count;
}

TEST(FormattersTest, DateTimeTextIsLocalAndZeroFilled) {
    // TZ is set only for this test's scope, so localInstant and dateTimeText use the same zone.
    // Expected text is day.month.year hours:minutes, zero-filled, with seconds dropped.
    ScopedEnv tz("TZ", "Europe/Moscow");
    EXPECT_EQ(dateTimeText(localInstant(2024, 3, 5, 7, 4, 59)), "05.03.2024 07:04");
    EXPECT_EQ(dateTimeText(localInstant(2023, 12, 31, 23, 59)), "31.12.2023 23:59");
}

}  // namespace
}  // namespace kavro::test
