#pragma once

#include <string>

namespace kavro {

class SqliteConnection;

// One table rebuilt into a new form: `createNewTable` creates `<table>_new`, which is filled by
// "INSERT INTO <table>_new (<insertColumns>) SELECT <selectColumns> FROM <table> AS <alias>".
// All texts are constants of the migrations.
struct TableRebuild {
    std::string table;
    std::string createNewTable;
    std::string insertColumns;
    std::string selectColumns;
    std::string alias;
};

// Creates `<table>_new`, copies the rows, drops the old table and renames the new one to its name.
// Indexes and triggers of the old table go with it and must be created again by the caller.
// Runs inside the caller's transaction with foreign keys switched off, so the drop neither cascades
// nor trips the references of other tables, which keep pointing at the table's name.
void rebuildTable(SqliteConnection& db, const TableRebuild& rebuild);

}  // namespace kavro
