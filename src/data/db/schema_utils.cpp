#include "data/db/schema_utils.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

bool isPlainIdentifier(std::string_view name) {
    if (name.empty()) return false;
    // ASCII only: a name with a non-ASCII letter, a space, a quote or a hyphen is rejected; for
    // example "order-items" fails at the hyphen.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name.front())) return false;
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

void requireIdentifier(std::string_view name, const char* what) {
    if (!isPlainIdentifier(name)) {
        throw std::invalid_argument(std::string("schema helper: not a plain ") + what + " name: '" + std::string(name) +
                                    "'");
    }
}

// SQLite compares identifiers without regard to ASCII case.
bool sameIdentifier(std::string_view a, std::string_view b) {
    // ASCII folding changes no byte count, so names of unequal length never match; "Name" and
    // "NAME" compare equal.
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool tableExists(SqliteConnection& db, std::string_view table) {
    requireIdentifier(table, "table");
    // Only rows of type 'table' count, not views or indexes; the bound name is compared byte for
    // byte, so a stored name in another case reads as missing.
    return db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1", {std::string(table)})
        .has_value();
}

std::set<std::string> tableColumns(SqliteConnection& db, std::string_view table) {
    requireIdentifier(table, "table");
    // The table-valued form of "PRAGMA table_info" takes the name as a bound parameter.
    std::set<std::string> columns;
    for (const auto& row : db.query("SELECT name FROM pragma_table_info(?)", {std::string(table)})) {
        columns.insert(row["name"].text());
    }
    return columns;
}

void addColumnIfMissing(SqliteConnection& db, std::string_view table, std::string_view column,
                        std::string_view definition) {
    requireIdentifier(table, "table");
    requireIdentifier(column, "column");
    // Returns quietly when the table is absent; tableColumns would then give an empty set and the
    // ALTER would fail.
    if (!tableExists(db, table)) return;
    for (const auto& existing : tableColumns(db, table)) {
        if (sameIdentifier(existing, column)) return;
    }
    // One prepared statement: nothing after the column definition can run.
    db.execute("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) + " " +
               std::string(definition));
}

}  // namespace kavro
