#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavro {

class SqliteConnection;

// The step run after the migrations at every opening: missing default settings, the first
// administrator of a new database, clear PINs of older databases replaced by hashes, and an
// administrator who can log in. Runs outside any transaction; each statement commits by itself.
class DatabaseSeed {
public:
    // The seeded settings in the order they are inserted; an existing key keeps its value.
    static const std::vector<std::pair<std::string_view, std::string_view>>& defaultSettings();

    static void run(SqliteConnection& db);

    // When no active administrator has a usable (hashed) PIN: the first active administrator gets
    // the default administrator PIN, or, without one, the first active employee becomes an
    // administrator with it. Nothing changes when every employee is archived.
    static void ensureUsableAdministratorPin(SqliteConnection& db);

private:
    static void insertDefaultSettings(SqliteConnection& db);
    static void createFirstAdministrator(SqliteConnection& db);
    static void hashClearPins(SqliteConnection& db);
    static std::string defaultAdministratorPinHash(SqliteConnection& db);
};

}  // namespace kavro
