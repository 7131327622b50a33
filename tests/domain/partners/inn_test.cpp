/*
 * Checks that isInnFormat accepts a string of exactly 10 or 12 ASCII digits and rejects other
 * lengths, spaces, letters, a minus sign and full-width digits.
 */
#include "domain/partners/inn.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(Inn, TakesTenOrTwelveDigitsOnly) {
    const struct {
        const char* inn;
        bool valid;
    } cases[] = {
        {"7707083893", true},   {"500100732259", true},          {"", false},           {"770708389", false},
        {"77070838931", false}, {"5001007322590", false},        {"77070838 3", false}, {"770708389O", false},
        {"-707083893", false},  {"７７０７０８３８９３", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isInnFormat(c.inn), c.valid) << c.inn;
}

}  // namespace
}  // namespace kavro
