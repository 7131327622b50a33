#pragma once

#include <string>
#include <vector>

namespace kavro {
class SqliteConnection;
}

namespace kavro::test {

// Readings of a file's schema that do not depend on how its SQL was spaced or quoted.

// Each column in physical order, generated ones included, as
// "name TYPE[ NOT NULL][ DEFAULT value][ PRIMARY KEY][ GENERATED]".
std::vector<std::string> columnsOf(SqliteConnection& db, const std::string& table);

// Each foreign key as "column -> table(column)[ ON DELETE action]" ("NO ACTION" left out), sorted.
std::vector<std::string> foreignKeysOf(SqliteConnection& db, const std::string& table);

// The stored CREATE text of a table, index or trigger with white space collapsed, spaces next to
// parentheses removed and identifier quotes dropped; "" when there is no such object.
std::string definitionOf(SqliteConnection& db, const std::string& name);

// The names of the indexes of a table made by CREATE INDEX (not the automatic ones), sorted.
std::vector<std::string> indexNamesOf(SqliteConnection& db, const std::string& table);

// The names of all tables except SQLite's own, sorted.
std::vector<std::string> tableNames(SqliteConnection& db);

}  // namespace kavro::test
