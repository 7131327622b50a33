#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro::test {

// A fresh database file brought by the real migrations to the version before the migration under
// test, so a test can put rows in the older shape and then take the file one version further.
class LateMigrationTest : public ::testing::Test {
protected:
    // A new empty file migrated to `version`; it replaces the one opened before.
    SqliteConnection& openAt(int version);
    // Runs the registered migrations up to `version` through the runner, as the program would.
    void migrateTo(int version);
    // Runs the migration of `version` once more in a transaction of its own, as on a file that
    // already has its parts.
    void runAgain(int version);

    SqliteConnection& db() { return *db_; }
    std::vector<SqlRow> rows(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::int64_t count(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Column names of the table in their physical order, generated columns included.
    std::vector<std::string> columnsInOrder(const std::string& table);
    bool indexExists(const std::string& name);
    int userVersion();

    TempDir dir_;
    std::unique_ptr<SqliteConnection> db_;
    int files_ = 0;
};

}  // namespace kavro::test
