#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kavro {

// One downloadable package of an update as the manifest describes it.
struct UpdateArtifact {
    bool enabled = false;
    std::string url;
    std::string sha256;     // lower-case hexadecimal
    std::int64_t size = 0;  // bytes; 0 when the manifest gave none

    // Enabled, an https address and a digest of 64 lower-case hexadecimal digits.
    bool canInstall() const;
};

// Whether the text parses as an address whose scheme is https and which names a host.
bool isHttpsAddress(const std::string& address);

// What a check for updates found: the running version, the newest one and its package.
struct AppUpdateInfo {
    std::string currentVersion;
    std::string latestVersion;
    std::string websiteUrl;
    std::string releaseNotes;
    std::optional<UpdateArtifact> package;

    bool updateAvailable() const;
    bool canInstall() const;
};

// Reading the update manifest and comparing versions.
class UpdateManifest {
public:
    // The version of this program; every comparison is made against it.
    static constexpr const char* currentVersion = "2.1.1";

    // A version names the working folder and a button, so it stays short.
    static constexpr std::size_t maxVersionLength = 64;

    // The manifest's JSON text as AppUpdateInfo; refusals are Russian sentences. A web page that is
    // not an https address gives the default one.
    static AppUpdateInfo parse(const std::string& json, const std::string& defaultWebsite);
    // Three or four dot-separated numbers, each within the range of a 64-bit number, with an
    // optional "-" or "+" suffix of letters, digits, points and hyphens.
    static bool isVersion(const std::string& text);
    // Whether `version` is newer than `current`: four numeric positions, suffixes ignored.
    static bool isNewer(const std::string& version, const std::string& current = currentVersion);
};

}  // namespace kavro
