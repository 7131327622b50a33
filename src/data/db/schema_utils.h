#pragma once

#include <set>
#include <string>
#include <string_view>

namespace kavro {

class SqliteConnection;

// Schema helpers for the migrations. Table and column names are constants of the migrations and
// must be plain identifiers (letters, digits, underscores, not starting with a digit); anything
// else is refused with std::invalid_argument, since the names end up in SQL text.

bool tableExists(SqliteConnection& db, std::string_view table);
// The column names of the table; empty when the table does not exist.
std::set<std::string> tableColumns(SqliteConnection& db, std::string_view table);
// "ALTER TABLE table ADD COLUMN column definition" when the table exists and lacks the column;
// nothing otherwise (also when the table is missing).
void addColumnIfMissing(SqliteConnection& db, std::string_view table, std::string_view column,
                        std::string_view definition);

}  // namespace kavro
