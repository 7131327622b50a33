/*
 * Checks how the update manifest is read. It covers which version strings count as versions and
 * which rank above the running one. Hostile input, such as long suffixes or arrays nested hundreds
 * of thousands deep, must end in a FormatException or a default value rather than a crash. Absent
 * or mistyped fields fall back, and only some addresses and digests let a package install.
 * refusalOf turns one parse into the exception's text, so each row can compare the exact message,
 * and the JSON helpers build the inputs the rows feed in.
 */
#include "data/services/update/update_manifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"

namespace kavro::test {
namespace {

// The refusal's text, or "(read)" when the manifest was accepted.
std::string refusalOf(const std::string& json) {
    // Only a FormatException counts as a refusal; any other exception type escapes and fails the
    // test. The second argument is the default website that parse falls back to.
    try {
        UpdateManifest::parse(json, "https://kavro.example/");
    } catch (const FormatException& e) {
        return e.what();
    }
    return "(read)";
}

// The version is pasted between quotes with no escaping, so it must hold no quote or backslash; no
// row here uses either.
std::string manifestWithVersion(const std::string& version) { return R"({"latestVersion": ")" + version + R"("})"; }

// `depth` arrays inside each other, as a hostile server may send in place of any value.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(UpdateManifestTest, VersionsCompareByFourNumbersAndIgnoreSuffixes) {
    struct Row {
        std::string version;
        bool valid;
        bool newer;
    };
    for (const Row& row : std::vector<Row>{{"2.1.1", true, false},
                                           {"2.1.1-beta", true, false},
                                           {"2.1.1.0", true, false},
                                           {"2.1.1.1", true, true},
                                           {"2.2.0-rc.1", true, true},
                                           {"2.1.10", true, true},
                                           {"10.0.0+build.5", true, true},
                                           {"002.1.2", true, true},
                                           {"2.2.0-a-b.c", true, true},
                                           {"2.1", false, false},
                                           {"2.1.0", true, false},
                                           {"v2.2.0", false, false},
                                           {"2.2.0-", false, true},
                                           {"2.2.0+", false, true},
                                           {"2.2.0-rc_1", false, true},
                                           {"2.2.0.1.1", false, true},
                                           {"2..2.0", false, false},
                                           {"2.2.0.", false, true},
                                           {".2.2.0", false, false},
                                           {"2.2.0 ", false, true},
                                           {"", false, false},
                                           // Beyond the range of a number: once read as 3.0.0.
                                           {"3.99999999999999999999.0", false, true},
                                           {"2.1.99999999999999999999", false, false}}) {
        // Streaming the version into the message names the failing row, since every row fails on
        // the same source line.
        EXPECT_EQ(UpdateManifest::isVersion(row.version), row.valid) << row.version;
        EXPECT_EQ(UpdateManifest::isNewer(row.version), row.newer) << row.version;
    }
}

// A version may be at most 64 characters long: "2.2.0-" is 6 characters, and 6 + 58 = 64 is read
// while 65 is refused. Thirty thousand letters, and thirty thousand dots, must both end in the
// invalid-version refusal without a crash.
TEST(UpdateManifestTest, AHostileVersionIsRefusedWithoutExhaustingTheStack) {
    // Once matched by a pattern that recursed once per letter until the stack ran out.
    const std::string longSuffix = "2.2.0-" + std::string(30000, 'a');
    EXPECT_EQ(refusalOf(manifestWithVersion(longSuffix)), "Сервер передал неверную версию");
    EXPECT_EQ(refusalOf(manifestWithVersion("2.2.0-" + std::string(30000, '.'))), "Сервер передал неверную версию");
    // A version names the working folder and a button: a long one is no version.
    EXPECT_EQ(refusalOf(manifestWithVersion("2.2.0-" + std::string(58, 'a'))), "(read)");
    EXPECT_EQ(refusalOf(manifestWithVersion("2.2.0-" + std::string(59, 'a'))), "Сервер передал неверную версию");
    // An out-of-range number is refused here, even though the table above still ranks the same
    // string as newer.
    EXPECT_EQ(refusalOf(manifestWithVersion("3.99999999999999999999.0")), "Сервер передал неверную версию");

    // Any value may be deeply nested; none of them is written out again.
    const std::string deep = nested(200000);
    // A nested array where the version string belongs is refused as a bad version, just as a
    // malformed string would be.
    EXPECT_EQ(refusalOf(R"({"latestVersion": )" + deep + "}"), "Сервер передал неверную версию");
    // The same depth in each optional field is not refused. Each field falls back instead: the
    // notes to empty, the website to the default passed to parse, and the size to zero. The result
    // then cannot install.
    const AppUpdateInfo info =
        UpdateManifest::parse(R"({"latestVersion": "2.2.0", "releaseNotes": )" + deep + R"(, "websiteUrl": )" + deep +
                                  R"(, "platforms": {"macos": {"enabled": true, "url": )" + deep + R"(, "sha256": )" +
                                  deep + R"(, "size": )" + deep + "}}}",
                              "https://kavro.example/");
    EXPECT_EQ(info.releaseNotes, "");
    EXPECT_EQ(info.websiteUrl, "https://kavro.example/");
    // The package still exists because platforms.macos is an object with enabled true, even though
    // every other field in it was unusable.
    ASSERT_TRUE(info.package);
    EXPECT_EQ(info.package->size, 0);
    EXPECT_FALSE(info.canInstall());
}

// The version is trimmed of its surrounding spaces and a null website takes the default. A
// fractional size reads as zero, and with no url the package cannot install. A size written as a
// decimal string is read as its number, and a platform entry that is not an object gives no
// package at all.
TEST(UpdateManifestTest, MissingFieldsTakeTheirDefaultsAndSizesMustBeWhole) {
    AppUpdateInfo info = UpdateManifest::parse(
        R"({"latestVersion": " 2.3.0 ", "platforms": {"macos": {"enabled": true, "size": 1.5}}, "websiteUrl": null})",
        "https://kavro.example/");
    EXPECT_EQ(info.latestVersion, "2.3.0");
    EXPECT_EQ(info.websiteUrl, "https://kavro.example/");
    ASSERT_TRUE(info.package);
    EXPECT_EQ(info.package->size, 0);
    EXPECT_EQ(info.package->url, "");
    EXPECT_FALSE(info.canInstall());
    EXPECT_EQ(UpdateManifest::parse(R"({"latestVersion": "2.3.0", "platforms": {"macos": {"size": "2048"}}})", "")
                  .package->size,
              2048);
    EXPECT_FALSE(UpdateManifest::parse(R"({"latestVersion": "2.3.0", "platforms": {"macos": 5}})", "").package);
}

// Each address is checked three ways: directly, as a package url through canInstall, and as
// websiteUrl, which falls back to the default when the address is refused. The scheme matches in
// any case, but a host is required, spaces are refused, and a leading space is not trimmed away.
TEST(UpdateManifestTest, OnlyAnHttpsAddressIsAPackageOrAWebPage) {
    struct Row {
        const char* address;
        bool https;
    };
    for (const Row& row : std::vector<Row>{{"https://updates.kavro.example/kavro-2.2.0.zip", true},
                                           {"https://127.0.0.1:8443/p.zip", true},
                                           {"HTTPS://updates.kavro.example/p.zip", true},
                                           {"http://updates.kavro.example/p.zip", false},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"https:///p.zip", false},
                                           {"https://", false},
                                           {"https:updates.kavro.example/p.zip", false},
                                           {"https://updates kavro.example/p.zip", false},
                                           {"https://[::1/p.zip", false},
                                           {" https://updates.kavro.example/p.zip", false},
                                           {"", false}}) {
        EXPECT_EQ(isHttpsAddress(row.address), row.https) << row.address;
        // Sixty-four lower-case letters form a well-formed digest and size zero is allowed, so
        // only the address decides canInstall.
        UpdateArtifact package{true, row.address, std::string(64, 'a'), 0};
        EXPECT_EQ(package.canInstall(), row.https) << row.address;

        const AppUpdateInfo info =
            UpdateManifest::parse(R"({"latestVersion": "2.2.0", "websiteUrl": ")" + std::string(row.address) + R"("})",
                                  "https://kavro.example/");
        EXPECT_EQ(info.websiteUrl, row.https ? row.address : "https://kavro.example/") << row.address;
    }
    // The digest is 64 lower-case hexadecimal digits, nothing more or less.
    for (const std::string& digest : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                                      std::string(63, 'a') + "\n", std::string(64, 'A')}) {
        // The digests tried are one digit short, one digit long, ending in a non-hex letter,
        // ending in a newline, or in upper case. Each must keep canInstall false, even though the
        // manifest reader itself lower-cases digests.
        EXPECT_FALSE((UpdateArtifact{true, "https://kavro.example/p.zip", digest, 0}.canInstall())) << digest;
    }
    // A valid address and digest are still not enough to install when enabled is false.
    EXPECT_FALSE((UpdateArtifact{false, "https://kavro.example/p.zip", std::string(64, '0'), 0}.canInstall()));
}

}  // namespace
}  // namespace kavro::test
