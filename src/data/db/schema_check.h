#pragma once

#include <string>
#include <vector>

namespace kavro {

class SqliteConnection;

// Tells a database file of this program at a known schema version from a foreign, damaged or newer
// one, by reading only: the tables each version holds come from the migrations that built it.
class SchemaCheck {
public:
    // The tables every file at this version holds; for 0, those of every release before versioning.
    static std::vector<std::string> knownTables(int version);

    // What is wrong with a file whose "PRAGMA user_version" is `version`, as a Russian phrase
    // ("нет таблицы «sales»"), or empty text when nothing is. A schema_migrations row above the
    // supported version raises SchemaTooNewException, as a newer user_version does.
    static std::string problem(SqliteConnection& db, int version);
};

}  // namespace kavro
