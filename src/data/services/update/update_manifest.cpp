/*
 * Reads the JSON update manifest into AppUpdateInfo and decides whether an offered update can be
 * installed. Parsing refuses a manifest that is not an object or that lacks a well-formed
 * `latestVersion`. The macOS package and the other fields are read leniently: a missing or odd
 * field gives an empty text, zero or false. Version strings are checked by a single-pass syntax
 * test and compared as four numbers. `canInstall` later combines that comparison with the
 * package's checks on its address and digest.
 */
#include "data/services/update/update_manifest.h"

#include <QString>
#include <QUrl>
#include <array>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_error_text.h"

namespace kavro {

namespace {

using Json = nlohmann::json;

// Text made only of blanks gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A JSON value as the text it stands for: a string's own text, a number, boolean or null as written.
// An array or object stands for no text: writing one out again recurses once per level of nesting,
// and a hostile manifest can nest deeper than the stack.
std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.is_structured() ? std::string() : value.dump();
}

// A missing key or a null gives the fallback. An array or object gives empty text, not the
// fallback, so "url": [] reads as "".
std::string stringOr(const Json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return textOf(*it);
}

// The whole text must be a number: "12a", "", "+5" and "-3" give 0, and so does a value beyond the
// range.
std::int64_t wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

// Cuts the suffix at the first '-' or '+', then reads up to four dot-separated pieces; missing or
// unreadable ones are 0. For example, "2.1.1-beta" gives {2,1,1,0} and "2.1" gives {2,1,0,0}. A
// trailing dot gives one more 0 piece, and a fifth number is ignored.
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Exactly 64 digits from 0-9 and a-f; upper-case letters are rejected, which is why `parse` lowers
// the manifest's digest.
bool isSha256(const std::string& text) {
    constexpr std::size_t hexDigits = 64;
    if (text.size() != hexDigits) return false;
    for (const char c : text) {
        if (!isDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
}

}  // namespace

bool isHttpsAddress(const std::string& address) {
    // Strict mode makes malformed text invalid rather than mended.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

bool UpdateArtifact::canInstall() const { return enabled && isHttpsAddress(url) && isSha256(sha256); }

// Compares against the info's own `currentVersion` field, which `parse` fills from the constant.
bool AppUpdateInfo::updateAvailable() const { return UpdateManifest::isNewer(latestVersion, currentVersion); }

// Needs both a newer version and an enabled package with an https address and a well-formed
// digest.
bool AppUpdateInfo::canInstall() const { return updateAvailable() && package && package->canInstall(); }

bool UpdateManifest::isVersion(const std::string& text) {
    // One pass over the text, so no version, however long, costs more than its length.
    if (text.size() > maxVersionLength) return false;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int numbers = 1;; ++numbers) {
        // Demanding a digit first keeps `from_chars` from accepting a leading '-'.
        if (at == end || !isDigit(*at)) return false;
        std::int64_t value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        // A number beyond the range would read as 0.
        if (error != std::errc()) return false;
        at = next;
        // A fourth number ends the numeric part even if a dot follows. "1.2.3.4.5" then fails the
        // suffix test, and "2.1" fails for having fewer than three numbers.
        if (numbers == 4 || at == end || *at != '.') {
            if (numbers < 3) return false;
            break;
        }
        ++at;
    }
    if (at == end) return true;
    // After the numbers only a suffix may follow; it must be non-empty, so "2.1.1-" is refused and
    // "2.1.1-rc.1" passes.
    if (*at != '-' && *at != '+') return false;
    if (++at == end) return false;
    for (; at != end; ++at) {
        if (!isLetterOrDigit(*at) && *at != '.' && *at != '-') return false;
    }
    return true;
}

bool UpdateManifest::isNewer(const std::string& version, const std::string& current) {
    const auto theirs = versionNumbers(version);
    const auto ours = versionNumbers(current);
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        // The first differing position decides, numerically: "2.10.0" is newer than "2.9.9". Equal
        // numbers, as in "2.1.1-beta" against "2.1.1", are not newer.
        if (theirs[i] != ours[i]) return theirs[i] > ours[i];
    }
    return false;
}

AppUpdateInfo UpdateManifest::parse(const std::string& json, const std::string& defaultWebsite) {
    Json manifest;
    try {
        manifest = Json::parse(json);
    } catch (const Json::exception& error) {
        // The reader's words are for whoever helps: a short detail under the sentence, without the
        // reader's tag ("[json.exception.parse_error.101] ").
        std::string_view detail = error.what();
        if (const std::size_t tag = detail.find("] "); detail.starts_with("[json.exception.") && tag != detail.npos) {
            detail.remove_prefix(tag + 2);
        }
        throw FormatException("Неверный формат файла обновления\n" + shortDetail(detail));
    }
    // Valid JSON that is an array, number or string is refused the same way.
    if (!manifest.is_object()) throw FormatException("Неверный формат файла обновления");

    AppUpdateInfo info;
    info.currentVersion = currentVersion;
    const auto latest = manifest.find("latestVersion");
    // A missing key gives "", and a number such as 2 gives "2"; `isVersion` refuses both. Blanks
    // around a valid version are trimmed first.
    info.latestVersion = latest == manifest.end() ? std::string() : trimmed(textOf(*latest));
    if (!isVersion(info.latestVersion)) throw FormatException("Сервер передал неверную версию");

    // Only the "macos" entry is read. Without it there is no package, so `canInstall` is false.
    if (const auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
        if (const auto mac = platforms->find("macos"); mac != platforms->end() && mac->is_object()) {
            UpdateArtifact package;
            const auto enabled = mac->find("enabled");
            package.enabled = enabled != mac->end() && enabled->is_boolean() && enabled->get<bool>();
            package.url = stringOr(*mac, "url", "");
            package.sha256 = stringOr(*mac, "sha256", "");
            // Lowered so that an upper-case digest from the manifest matches the lower-case hex of
            // the downloaded file.
            for (char& c : package.sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            package.size = wholeNumber(stringOr(*mac, "size", "0"));
            info.package = package;
        }
    }
    info.websiteUrl = stringOr(manifest, "websiteUrl", defaultWebsite);
    // The page is handed to the system, which opens whatever its scheme names.
    if (!isHttpsAddress(info.websiteUrl)) info.websiteUrl = defaultWebsite;
    // Missing notes give an empty text.
    info.releaseNotes = stringOr(manifest, "releaseNotes", "");
    return info;
}

}  // namespace kavro
