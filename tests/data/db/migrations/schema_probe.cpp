#include "data/db/migrations/schema_probe.h"

#include <algorithm>

#include "data/db/sqlite_connection.h"

namespace kavro::test {

namespace {

// Collects the "name" column of each row in the order the query returns them, so every caller puts
// ORDER BY in its SQL to get a stable list to compare.
std::vector<std::string> names(SqliteConnection& db, const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<std::string> out;
    for (const auto& row : db.query(sql, params)) out.push_back(row["name"].text());
    return out;
}

}  // namespace

std::vector<std::string> columnsOf(SqliteConnection& db, const std::string& table) {
    std::vector<std::string> out;
    // table_xinfo is used instead of table_info because it also lists hidden and generated
    // columns, and ordering by cid keeps declaration order.
    for (const auto& c : db.query("SELECT * FROM pragma_table_xinfo(?) ORDER BY cid", {table})) {
        std::string text = c["name"].text() + " " + c["type"].text();
        if (c["notnull"].toInt().value_or(0) != 0) text += " NOT NULL";
        if (!c["dflt_value"].isNull()) text += " DEFAULT " + c["dflt_value"].text();
        if (c["pk"].toInt().value_or(0) != 0) text += " PRIMARY KEY";
        // In table_xinfo, hidden is 2 for virtual and 3 for stored generated columns, so both read
        // as GENERATED, while 1 (a hidden column of a virtual table) does not.
        if (c["hidden"].toInt().value_or(0) >= 2) text += " GENERATED";
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> foreignKeysOf(SqliteConnection& db, const std::string& table) {
    std::vector<std::string> out;
    // A key over several columns gives one row per column, sharing an id with a rising seq, so
    // each column pair becomes its own entry.
    for (const auto& k : db.query("SELECT * FROM pragma_foreign_key_list(?) ORDER BY id, seq", {table})) {
        std::string text = k["from"].text() + " -> " + k["table"].text() + "(" + k["to"].text() + ")";
        if (k["on_delete"].text() != "NO ACTION") text += " ON DELETE " + k["on_delete"].text();
        out.push_back(text);
    }
    // Sorting makes the list independent of the ids SQLite gives the keys.
    std::sort(out.begin(), out.end());
    return out;
}

std::string definitionOf(SqliteConnection& db, const std::string& name) {
    const std::string sql = db.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {name}).text();
    std::string out;
    for (const char c : sql) {
        // Double quotes are dropped everywhere, inside string literals too, so the result is only
        // fit for comparing.
        if (c == '"') continue;
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (blank) {
            // Any run of white space becomes one space, and none is kept at the start or right
            // after "(", so "(\n  id INTEGER\n)" becomes "(id INTEGER)": the newline after "(" is
            // skipped, the one before ")" adds a space that the next step takes back.
            if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
            continue;
        }
        if (c == ')' && !out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    // White space at the very end would leave one trailing space, removed here.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> indexNamesOf(SqliteConnection& db, const std::string& table) {
    // Indexes with NULL sql are the ones SQLite makes itself for UNIQUE and PRIMARY KEY
    // constraints, so this keeps only those made by CREATE INDEX.
    return names(db,
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL "
                 "ORDER BY name",
                 {table});
}

std::vector<std::string> tableNames(SqliteConnection& db) {
    // Leaves out SQLite's internal tables such as sqlite_sequence, which no migration creates.
    return names(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                 {});
}

}  // namespace kavro::test
