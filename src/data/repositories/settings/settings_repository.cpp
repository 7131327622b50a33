/*
 * Reads and writes the key-value settings table through the database service's connection.
 * getSettings loads every row and drops the secret keys, while programSetting hands the key to
 * ProgramSettings::read, secrets included. saveSettings checks every value before opening a
 * transaction, then upserts each pair and writes an audit row only for values that differ from a
 * snapshot taken inside that transaction. saveDeliveryBookkeeping accepts only four fixed keys and
 * upserts them without audit.
 */
#include "data/repositories/settings/settings_repository.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "core/text/typed_text.h"
#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

// If a key came back twice, emplace would keep the first value; the upsert's ON CONFLICT(key)
// relies on the key being unique.
std::map<std::string, std::string> storedSettings(SqliteConnection& db) {
    std::map<std::string, std::string> settings;
    for (const SqlRow& row : db.query("SELECT key, value FROM settings")) {
        settings.emplace(row["key"].text(), row["value"].text());
    }
    return settings;
}

// Inserts a missing key or overwrites the value of an existing one in a single statement.
void upsert(SqliteConnection& db, const std::string& key, const std::string& value) {
    db.execute("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               {key, value});
}

}  // namespace

SettingsRepository::SettingsRepository(DatabaseService& database, AuditService& audit)
    : database_(database), audit_(audit) {}

SqliteConnection& SettingsRepository::_db() { return database_.db(); }

std::map<std::string, std::string> SettingsRepository::getSettings() {
    std::map<std::string, std::string> settings = storedSettings(_db());
    // The map goes to screens and into printed documents; secrets stay behind programSetting.
    std::erase_if(settings, [](const auto& pair) { return isSecretSetting(pair.first); });
    return settings;
}

std::string SettingsRepository::programSetting(const std::string& key) { return ProgramSettings::read(_db(), key); }

void SettingsRepository::saveSettings(const std::map<std::string, std::string>& pairs) {
    // Every value first: one refused value leaves all of them unsaved.
    for (const auto& pair : pairs) requireTypedLines(pair.second, "Значение настройки");
    database_.transaction([&] {
        // Read inside the transaction and before any upsert, so the comparison sees the values as
        // they were before this call.
        const std::map<std::string, std::string> current = storedSettings(_db());
        for (const auto& [key, value] : pairs) {
            upsert(_db(), key, value);
            const auto previous = current.find(key);
            // An unchanged value is still upserted but gets no audit row; a key not stored before
            // counts as changed, with an empty old value.
            if (previous != current.end() && previous->second == value) continue;
            // For a secret key both audit sides carry only the key name, so neither value reaches
            // the audit.
            const bool secret = isSecretSetting(key);
            const std::string oldValue = previous == current.end() ? std::string() : previous->second;
            audit_.record(
                "settings.changed", "settings",
                {.oldValue = secret ? key : key + ": " + oldValue, .newValue = secret ? key : key + ": " + value});
        }
    });
}

void SettingsRepository::saveDeliveryBookkeeping(const std::map<std::string, std::string>& pairs) {
    static constexpr std::string_view keys[] = {"report_email_last_attempt_at", "report_email_last_sent_at",
                                                "report_email_last_period", "report_email_last_error"};
    for (const auto& pair : pairs) {
        // Every key is checked before the transaction, so one unknown key throws with nothing
        // written.
        if (std::find(std::begin(keys), std::end(keys), pair.first) == std::end(keys)) {
            throw std::invalid_argument("not a report delivery bookkeeping key: " + pair.first);
        }
    }
    database_.transaction([&] {
        for (const auto& [key, value] : pairs) upsert(_db(), key, value);
    });
}

}  // namespace kavro
