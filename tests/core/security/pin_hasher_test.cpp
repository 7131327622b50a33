/*
 * Tests PinHasher. hash turns a PIN into a salted argon2 string, verify checks a PIN against such
 * a string, isHashed recognises that form, and isClearPin recognises a PIN still kept as plain
 * digits. The tests check that only the exact PIN verifies, that two hashes of one PIN differ yet
 * both verify, and that stored text not in hash form never verifies.
 */
#include "core/security/pin_hasher.h"

#include <string>

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(PinHasherTest, HashVerifiesOnlyTheSamePin) {
    const std::string stored = PinHasher::hash("9274");
    EXPECT_TRUE(PinHasher::isHashed(stored));
    EXPECT_FALSE(PinHasher::isClearPin(stored));
    EXPECT_TRUE(PinHasher::verify("9274", stored));
    // Near misses must fail: one digit off, an extra or missing digit, the empty string, a
    // trailing space and leading zeros.
    for (const char* other : {"9275", "92740", "927", "", "9274 ", "0009274"}) {
        EXPECT_FALSE(PinHasher::verify(other, stored)) << other;
    }
}

TEST(PinHasherTest, EveryHashHasItsOwnSalt) {
    const std::string first = PinHasher::hash("123456");
    const std::string second = PinHasher::hash("123456");
    EXPECT_NE(first, second);
    EXPECT_TRUE(PinHasher::verify("123456", first));
    EXPECT_TRUE(PinHasher::verify("123456", second));
}

TEST(PinHasherTest, TextNotInHashFormNeverMatches) {
    // A clear PIN left in an older database must not let anybody log in with it.
    for (const char* stored : {"1234", "", "$argon2id$", "$argon2id$v=19$m=2048,t=3,p=1$broken", "abcdef"}) {
        EXPECT_FALSE(PinHasher::verify("1234", stored)) << stored;
    }
}

TEST(PinHasherTest, ClearPinIsFourToSixAsciiDigits) {
    const struct {
        const char* text;
        bool clear;
    } cases[] = {
        {"1234", true},   {"12345", true}, {"000000", true}, {"123", false},    {"1234567", false},
        {"", false},      {"12a4", false}, {" 1234", false}, {"1234\n", false}, {"-1234", false},
        {"12.34", false}, {"١٢٣٤", false},  // Arabic-Indic digits are not accepted as a PIN
    };
    for (const auto& c : cases) EXPECT_EQ(PinHasher::isClearPin(c.text), c.clear) << c.text;
}

TEST(PinHasherTest, IsHashedRecognisesArgon2Forms) {
    EXPECT_TRUE(PinHasher::isHashed("$argon2id$v=19$m=2048,t=3,p=1$c2FsdA$aGFzaA"));
    EXPECT_TRUE(PinHasher::isHashed("$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA"));
    // A missing leading dollar sign, a leading space, or the prefix of another scheme is enough to
    // be refused.
    for (const char* text : {"", "1234", "argon2id$", "$2b$10$abc", " $argon2id$v=19"}) {
        EXPECT_FALSE(PinHasher::isHashed(text)) << text;
    }
}

}  // namespace
}  // namespace kavro
