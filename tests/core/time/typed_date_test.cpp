/*
 * Tests requireTypedDate, which throws FormatException for a typed date before local start of the
 * year 2000 or past the end of the day one year after today. Also tests yearAfter, which gives
 * that upper limit as the local midnight following the same date next year. FixedNow pins today so
 * both limits are known.
 */
#include "core/time/typed_date.h"

#include <string>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

TEST(TypedDateTest, DatesFromTheYear2000UpToAYearAheadPass) {
    test::ScopedEnv tz("TZ", "Europe/Moscow");
    AppClock::FixedNow now(localInstant(2026, 3, 10, 12, 0));
    const std::string refused = "Дата должна быть не раньше 01.01.2000 и не позже чем через год";
    const struct {
        const char* what;
        Instant date;
        bool passes;
    } cases[] = {
        {"the last second of 1999", localInstant(1999, 12, 31, 23, 59, 59), false},
        {"the first moment of 2000", localInstant(2000, 1, 1), true},
        {"today", localInstant(2026, 3, 10, 18, 30), true},
        {"a year ahead, late that day", localInstant(2027, 3, 10, 23, 59, 59), true},
        {"the day after that", localInstant(2027, 3, 11), false},
        {"the epoch", 0, false},
        // What a payment dated far ahead was stored as: year 7994690487.
        {"year 7994690487", 252'288'000'000'000'000, false},
        {"the lowest instant", INT64_MIN, false},
    };
    // Every refused case, including INT64_MIN and an instant far beyond ordinary calendar years,
    // must end in the same FormatException message rather than fail some other way.
    for (const auto& c : cases) {
        std::string result = "(accepted)";
        try {
            requireTypedDate(c.date);
        } catch (const FormatException& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.passes ? "(accepted)" : refused) << c.what;
    }
}

TEST(TypedDateTest, AYearAfterEndsWithTheSameDayOfTheNextYear) {
    test::ScopedEnv tz("TZ", "Europe/Moscow");
    // The time of day is ignored: 15:00 still yields the midnight that ends the same date in the
    // next year.
    EXPECT_EQ(yearAfter(localInstant(2026, 3, 10, 15, 0)), localInstant(2027, 3, 11));
    EXPECT_EQ(yearAfter(localInstant(2026, 12, 31)), localInstant(2028, 1, 1));
    // 29 February has no twin: the year ends with 1 March.
    EXPECT_EQ(yearAfter(localInstant(2028, 2, 29)), localInstant(2029, 3, 2));
}

}  // namespace
}  // namespace kavro
