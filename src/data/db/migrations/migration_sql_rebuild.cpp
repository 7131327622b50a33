#include "data/db/migrations/migration_sql_rebuild.h"

#include <algorithm>
#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

bool isPlainIdentifier(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Dropping an AUTOINCREMENT table forgets its counter, so the new table would hand out again the
// ids of rows deleted long ago (receipt and document numbers among them). Keep the higher counter.
void carryAutoincrementCounter(SqliteConnection& db, const std::string& table, const std::string& newTable) {
    const auto old = db.scalar("SELECT seq FROM sqlite_sequence WHERE name = ?", {table});
    if (old.isNull()) return;
    if (db.execute("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?", {old, newTable}) == 0) {
        db.execute("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {newTable, old});
    }
}

}  // namespace

void rebuildTable(SqliteConnection& db, const TableRebuild& rebuild) {
    if (!isPlainIdentifier(rebuild.table) || !isPlainIdentifier(rebuild.alias)) {
        throw std::invalid_argument("rebuildTable: table and alias must be plain identifiers");
    }
    const std::string newTable = rebuild.table + "_new";
    db.exec(rebuild.createNewTable);
    db.exec("INSERT INTO " + newTable + " (" + rebuild.insertColumns + ") SELECT " + rebuild.selectColumns + " FROM " +
            rebuild.table + " AS " + rebuild.alias);
    carryAutoincrementCounter(db, rebuild.table, newTable);
    db.exec("DROP TABLE " + rebuild.table);
    db.exec("ALTER TABLE " + newTable + " RENAME TO " + rebuild.table);
}

}  // namespace kavro
