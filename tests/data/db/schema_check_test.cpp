/*
 * Checks SchemaCheck::knownTables and SchemaCheck::problem against real database files. For every
 * version from 1 to targetSchemaVersion, a fresh file upgraded with test::upgradeTo must hold
 * exactly the listed tables and report no problem. Version 0 is checked against the two legacy
 * fixtures, and an empty file must report the products table as missing.
 */
#include "data/db/schema_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migration_runner.h"
#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> tablesIn(SqliteConnection& db) {
    std::vector<std::string> names;
    for (const auto& row :
         db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        names.push_back(row["name"].text());
    }
    return sorted(names);
}

TEST(SchemaCheck, EveryVersionKnowsExactlyTheTablesItsMigrationsBuild) {
    test::TempDir dir;
    for (int version = 1; version <= targetSchemaVersion; ++version) {
        SCOPED_TRACE(version);
        SqliteConnection db(dir.file("v" + std::to_string(version) + ".db"));
        test::upgradeTo(db, version);
        // Comparing the two sorted lists catches a missing table and an extra one alike.
        EXPECT_EQ(tablesIn(db), sorted(SchemaCheck::knownTables(version)));
        EXPECT_EQ(SchemaCheck::problem(db, version), "");
    }
}

TEST(SchemaCheck, VersionZeroHoldsTheTablesOfEveryReleaseBeforeVersioning) {
    test::TempDir dir;
    test::makeEarliestVersion0Database(dir.file("earliest.db"));
    test::makeVersion0Database(dir.file("release.db"));
    SqliteConnection earliest(dir.file("earliest.db"));
    SqliteConnection release(dir.file("release.db"));
    EXPECT_EQ(tablesIn(earliest), sorted(SchemaCheck::knownTables(0)));
    EXPECT_EQ(SchemaCheck::problem(earliest, 0), "");
    EXPECT_EQ(SchemaCheck::problem(release, 0), "");

    SqliteConnection empty(dir.file("empty.db"));
    // A file with no tables at all gives a message that names products.
    EXPECT_EQ(SchemaCheck::problem(empty, 0), "нет таблицы «products»");
}

}  // namespace
}  // namespace kavro
