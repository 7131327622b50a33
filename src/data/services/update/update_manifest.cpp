#include "data/services/update/update_manifest.h"

#include <array>
#include <cctype>
#include <charconv>
#include <regex>

#include <nlohmann/json.hpp>

#include "core/errors/format_exception.h"

namespace kavro {

namespace {

using Json = nlohmann::json;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A JSON value as the text it stands for: a string's own text, anything else as written.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string stringOr(const Json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return textOf(*it);
}

std::int64_t wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

std::array<std::int64_t, 4> versionNumbers(const std::string& version) {
    const std::string core = version.substr(0, version.find_first_of("-+"));
    std::array<std::int64_t, 4> numbers{};
    std::size_t start = 0;
    for (std::size_t position = 0; position < numbers.size() && start <= core.size(); ++position) {
        const std::size_t dot = core.find('.', start);
        const std::string piece = core.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        numbers[position] = wholeNumber(piece);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return numbers;
}

}  // namespace

bool UpdateArtifact::canInstall() const {
    static const std::regex digest("^[a-f0-9]{64}$");
    return enabled && url.rfind("https://", 0) == 0 && url.size() > 8 && std::regex_match(sha256, digest);
}

bool AppUpdateInfo::updateAvailable() const { return UpdateManifest::isNewer(latestVersion, currentVersion); }

bool AppUpdateInfo::canInstall() const { return updateAvailable() && package && package->canInstall(); }

bool UpdateManifest::isVersion(const std::string& text) {
    static const std::regex pattern(R"(^\d+\.\d+\.\d+(?:\.\d+)?(?:[-+][A-Za-z0-9.-]+)?$)");
    return std::regex_match(text, pattern);
}

bool UpdateManifest::isNewer(const std::string& version, const std::string& current) {
    const auto theirs = versionNumbers(version);
    const auto ours = versionNumbers(current);
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        if (theirs[i] != ours[i]) return theirs[i] > ours[i];
    }
    return false;
}

AppUpdateInfo UpdateManifest::parse(const std::string& json, const std::string& defaultWebsite) {
    Json manifest;
    try {
        manifest = Json::parse(json);
    } catch (const Json::exception& error) {
        throw FormatException(std::string("Неверный формат файла обновления: ") + error.what());
    }
    if (!manifest.is_object()) throw FormatException("Неверный формат файла обновления");

    AppUpdateInfo info;
    info.currentVersion = currentVersion;
    const auto latest = manifest.find("latestVersion");
    info.latestVersion = latest == manifest.end() ? std::string() : trimmed(textOf(*latest));
    if (!isVersion(info.latestVersion)) throw FormatException("Сервер передал неверную версию");

    if (const auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
        if (const auto mac = platforms->find("macos"); mac != platforms->end() && mac->is_object()) {
            UpdateArtifact package;
            const auto enabled = mac->find("enabled");
            package.enabled = enabled != mac->end() && enabled->is_boolean() && enabled->get<bool>();
            package.url = stringOr(*mac, "url", "");
            package.sha256 = stringOr(*mac, "sha256", "");
            for (char& c : package.sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            package.size = wholeNumber(stringOr(*mac, "size", "0"));
            info.package = package;
        }
    }
    info.websiteUrl = stringOr(manifest, "websiteUrl", defaultWebsite);
    info.releaseNotes = stringOr(manifest, "releaseNotes", "");
    return info;
}

}  // namespace kavro
