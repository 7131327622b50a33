#pragma once

#include <map>
#include <string>

namespace kavro {

class AuditService;
class DatabaseService;
class SqliteConnection;

// The settings table: the screens' key -> value map and the program settings the services read.
class SettingsRepository {
public:
    SettingsRepository(DatabaseService& database, AuditService& audit);

    // Every setting as key -> value, except the secret program settings (see programSetting).
    std::map<std::string, std::string> getSettings();
    // Upserts the given pairs in one transaction, with an audit row for every changed value.
    void saveSettings(const std::map<std::string, std::string>& pairs);
    // Upserts the report delivery's own bookkeeping (report_email_last_attempt_at, _last_sent_at,
    // _last_period, _last_error) in one transaction and without audit rows: a dead network
    // rewrites them every minute. Any other key is std::invalid_argument and nothing is written.
    void saveDeliveryBookkeeping(const std::map<std::string, std::string>& pairs);
    // A program setting (program_settings.h) for the services that need it, secrets included:
    // the stored value, or the shipped default while the key is missing.
    std::string programSetting(const std::string& key);

private:
    SqliteConnection& _db();

    DatabaseService& database_;
    AuditService& audit_;
};

}  // namespace kavro
