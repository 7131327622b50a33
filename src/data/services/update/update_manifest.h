#pragma once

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

    // The manifest's JSON text as AppUpdateInfo; refusals are Russian sentences.
    static AppUpdateInfo parse(const std::string& json, const std::string& defaultWebsite);
    // Three or four dot-separated numbers with an optional "-" or "+" suffix.
    static bool isVersion(const std::string& text);
    // Whether `version` is newer than `current`: four numeric positions, suffixes ignored.
    static bool isNewer(const std::string& version, const std::string& current = currentVersion);
};

}  // namespace kavro
