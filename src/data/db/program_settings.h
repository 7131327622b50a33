#pragma once

#include <string>
#include <string_view>

namespace kavro {

class SqliteConnection;

// Settings of the program itself (service addresses, the report token, the default administrator
// PIN). They live in the settings table but are never seeded: while a key is missing it reads as
// the value shipped with the build.
class ProgramSettings {
public:
    static constexpr std::string_view defaultAdminPinKey = "default_admin_pin";
    static constexpr std::string_view reportServiceUrlKey = "report_service_url";
    static constexpr std::string_view reportServiceTokenKey = "report_service_token";
    static constexpr std::string_view updateManifestUrlKey = "update_manifest_url";
    static constexpr std::string_view websiteUrlKey = "website_url";

    static bool isProgramSetting(std::string_view key);
    // The value shipped with the build; std::invalid_argument for a key that is not a program setting.
    static std::string shippedValue(std::string_view key);
    // The stored value, or the shipped one while the key is missing.
    static std::string read(SqliteConnection& db, std::string_view key);
    // The PIN a new or locked-out administrator gets: the stored one when it is a PIN a login can
    // type (4 to 6 digits), the shipped one otherwise.
    static std::string defaultAdminPin(SqliteConnection& db);
};

// Keys whose values are secrets (the report service token, the default administrator PIN): their
// values never go into audit rows or the settings map handed to the screens.
bool isSecretSetting(std::string_view key);

}  // namespace kavro
