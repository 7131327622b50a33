/*
 * Runs the loops behind the late-step helpers: statements go to exec one at a time, and columns go
 * through addColumnIfMissing, both in list order.
 */
#include "data/db/migrations/migration_sql_late_steps.h"

#include <string>

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

void runLateStatements(SqliteConnection& db, std::initializer_list<std::string_view> statements) {
    for (const std::string_view statement : statements) db.exec(std::string(statement));
}

void addLateColumns(SqliteConnection& db, std::initializer_list<LateColumnAddition> additions) {
    for (const LateColumnAddition& addition : additions) {
        addColumnIfMissing(db, addition.table, addition.column, addition.definition);
    }
}

}  // namespace kavro
