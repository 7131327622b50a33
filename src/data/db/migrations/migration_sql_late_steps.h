#pragma once

#include <initializer_list>
#include <string_view>

namespace kavro {

class SqliteConnection;

// One column a migration adds to an existing table; all three texts are constants of the migration.
struct LateColumnAddition {
    const char* table;
    const char* column;
    const char* definition;
};

// Runs fixed schema statements one after another, in the order given.
void runLateStatements(SqliteConnection& db, std::initializer_list<std::string_view> statements);

// Adds each column that its table lacks, in the order given; missing tables are skipped.
void addLateColumns(SqliteConnection& db, std::initializer_list<LateColumnAddition> additions);

}  // namespace kavro
