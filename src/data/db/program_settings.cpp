/*
 * Resolves program settings by laying a row of the settings table over the value shipped with the
 * build, for the five keys ProgramSettings names. read starts from shippedValue, so a key outside
 * the five throws before any query runs. defaultAdminPin falls back to the shipped PIN when the
 * stored one fails PinHasher's check.
 */
#include "data/db/program_settings.h"

#include <stdexcept>

#include "core/security/pin_hasher.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

bool ProgramSettings::isProgramSetting(std::string_view key) {
    return key == defaultAdminPinKey || key == reportServiceUrlKey || key == reportServiceTokenKey ||
           key == updateManifestUrlKey || key == websiteUrlKey;
}

std::string ProgramSettings::shippedValue(std::string_view key) {
    if (key == defaultAdminPinKey) return KAVRO_DEFAULT_ADMIN_PIN;
    if (key == reportServiceUrlKey) return KAVRO_REPORT_SERVICE_URL;
    if (key == reportServiceTokenKey) return KAVRO_REPORT_SERVICE_TOKEN;
    if (key == updateManifestUrlKey) return KAVRO_UPDATE_MANIFEST_URL;
    if (key == websiteUrlKey) return KAVRO_WEBSITE_URL;
    throw std::invalid_argument("not a program setting: " + std::string(key));
}

std::string ProgramSettings::read(SqliteConnection& db, std::string_view key) {
    std::string value = shippedValue(key);
    // An absent row leaves the shipped value in place; only the first matching row is read.
    if (const auto row = db.queryOne("SELECT value FROM settings WHERE key = ?", {std::string(key)})) {
        value = (*row)["value"].text();
    }
    return value;
}

std::string ProgramSettings::defaultAdminPin(SqliteConnection& db) {
    const std::string stored = read(db, defaultAdminPinKey);
    // A stored value no login could ever type would lock every administrator out.
    return PinHasher::isClearPin(stored) ? stored : shippedValue(defaultAdminPinKey);
}

// Only two of the five program settings count as secret; the three addresses are not.
bool isSecretSetting(std::string_view key) {
    return key == ProgramSettings::defaultAdminPinKey || key == ProgramSettings::reportServiceTokenKey;
}

}  // namespace kavro
