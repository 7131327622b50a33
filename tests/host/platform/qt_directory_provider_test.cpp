/*
 * Checks that homeDirectory takes HOME, falls back to USERPROFILE when HOME is unset or empty, and
 * gives an empty string when neither is set.
 */
#include "host/platform/qt_directory_provider.h"

#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kavro {
namespace {

// The home folder in which start-up looks for an older installation's data.
TEST(QtDirectoryProviderTest, HomeFolderIsHomeElseUserProfileElseNone) {
    const struct {
        const char* home;
        const char* profile;
        std::string expected;
    } cases[] = {
        {"/home/kassa", "/profiles/kassa", "/home/kassa"},
        {nullptr, "/profiles/kassa", "/profiles/kassa"},
        {"", "/profiles/kassa", "/profiles/kassa"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are set on every pass, so one case's values do not carry into the next,
        // and a nullptr case stands for a variable that is not set.
        test::ScopedEnv home("HOME", c.home);
        test::ScopedEnv profile("USERPROFILE", c.profile);
        EXPECT_EQ(QtDirectoryProvider().homeDirectory(), c.expected);
    }
}

}  // namespace
}  // namespace kavro
