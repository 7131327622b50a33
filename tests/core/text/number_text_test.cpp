/*
 * Tests the number text helpers. shortestDecimal prints the shortest text that reads back to the
 * same double, regardless of the C locale. quantityText and wholeOrFixed drop the fraction of
 * whole numbers and otherwise print fixed decimals. parseInt64 and parseDouble accept only text
 * that is entirely one number in range.
 */
#include "core/text/number_text.h"

#include <clocale>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(NumberText, ShortestDecimalKeepsAPointAndIgnoresTheLocale) {
    // A Russian locale makes printf write a comma; the program's texts must not change.
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    // Whole numbers keep ".0" so the text still reads as a floating value, while very large and
    // very small magnitudes switch to exponent form with at least two exponent digits.
    const std::pair<double, const char*> cases[] = {
        {5.0, "5.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0, "0.0"},
        {1e21, "1e+21"},
        {123456789.0, "123456789.0"},
        {1e-7, "1e-07"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(shortestDecimal(value), text) << text;
    EXPECT_EQ(shortestDecimal(std::nan("")), "NaN");
    // An EXPECT failure does not end the test, so the locale is always put back to "C" for the
    // tests that follow in the same process.
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, QuantityTextIsWholeOrThreeDecimals) {
    // Only exact whole numbers lose their decimals: 1e-7 is not whole, so it prints as three
    // zeros.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},       {-2.0, "-2"},           {0.0, "0"},      {2.5, "2.500"},         {1.5, "1.500"},
        {0.125, "0.125"}, {-1.0 / 3.0, "-0.333"}, {1e-7, "0.000"}, {1234567.0, "1234567"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(quantityText(value), text) << text;
}

TEST(NumberText, WholeOrFixedDropsTheFractionOfWholeNumbersOnly) {
    // The whole-number check is made on the value, not on the rounded text: 45.04 with one decimal
    // gives "45.0" and keeps it. 1.005 is stored slightly below itself, so it goes down to "1.00".
    // -0.0 prints without a sign.
    const std::tuple<double, int, const char*> cases[] = {
        {2.0, 2, "2"},
        {-0.0, 2, "0"},
        {0.5, 2, "0.50"},
        {1.0 / 3.0, 2, "0.33"},
        {45.04, 1, "45.0"},
        {60.5, 1, "60.5"},
        {1234567.0, 1, "1234567"},
        {1.005, 2, "1.00"},
        // An exact half rounds away from zero, as on paper.
        {0.125, 2, "0.13"},
        {-2.25, 1, "-2.3"},
        {0.375, 2, "0.38"},
    };
    for (const auto& [value, decimals, text] : cases) EXPECT_EQ(wholeOrFixed(value, decimals), text) << text;
    EXPECT_EQ(wholeOrFixed(std::nan(""), 2), "NaN");
}

TEST(NumberText, ParsersTakeWholeTextOnly) {
    long long i = 0;
    EXPECT_TRUE(parseInt64("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(parseInt64("-7", i));
    EXPECT_EQ(i, -7);
    // Overflow and a doubled sign are refused rather than clamped or partly read.
    for (const char* bad : {"", "4 2", "4.0", "x", "99999999999999999999", "+-1"})
        EXPECT_FALSE(parseInt64(bad, i)) << bad;
    double d = 0;
    EXPECT_TRUE(parseDouble("1.5e2", d));
    EXPECT_EQ(d, 150.0);
    for (const char* bad : {"", "1,5", "nan", "inf", "1e400", "1.5x"}) EXPECT_FALSE(parseDouble(bad, d)) << bad;
}

}  // namespace
}  // namespace kavro
