/*
 * Tests tableExists, tableColumns and addColumnIfMissing against a table, a view over it and names
 * that do not exist. Each test starts from a sales table holding one row, so any added column must
 * fill that row with its default. The last test passes names that are not plain identifiers and
 * checks that all three functions throw invalid_argument and leave the schema and data as they
 * were.
 */
#include "data/db/schema_utils.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class SchemaUtilsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    SqliteConnection db{dir.file("schema.db")};

    void SetUp() override {
        db.exec("CREATE TABLE sales (id INTEGER PRIMARY KEY, total REAL NOT NULL DEFAULT 0)");
        db.execute("INSERT INTO sales (total) VALUES (?)", {12.5});
        // The view exists to show that tableExists answers yes only for tables.
        db.exec("CREATE VIEW sales_view AS SELECT * FROM sales");
    }
};

TEST_F(SchemaUtilsTest, TableExistsOnlyForTables) {
    EXPECT_TRUE(tableExists(db, "sales"));
    EXPECT_FALSE(tableExists(db, "products"));
    EXPECT_FALSE(tableExists(db, "sales_view"));
}

TEST_F(SchemaUtilsTest, TableColumnsListsNamesOrEmptyForMissingTable) {
    EXPECT_EQ(tableColumns(db, "sales"), (std::set<std::string>{"id", "total"}));
    EXPECT_TRUE(tableColumns(db, "products").empty());
}

TEST_F(SchemaUtilsTest, AddColumnIfMissingAddsOnceWithItsDefinition) {
    addColumnIfMissing(db, "sales", "employee_id", "INTEGER");
    addColumnIfMissing(db, "sales", "note", "TEXT NOT NULL DEFAULT 'нет'");
    addColumnIfMissing(db, "sales", "note", "TEXT NOT NULL DEFAULT 'нет'");  // second call: no-op
    // Column names match regardless of case, as SQLite's do, so TOTAL finds total and nothing is
    // added.
    addColumnIfMissing(db, "sales", "TOTAL", "INTEGER");                     // same column in another case: no-op

    EXPECT_EQ(tableColumns(db, "sales"), (std::set<std::string>{"id", "total", "employee_id", "note"}));
    const auto row = db.queryOne("SELECT employee_id, note FROM sales");
    ASSERT_TRUE(row);
    // The row already in the table gets NULL for a column added without a default and the default
    // for one added with it.
    EXPECT_TRUE((*row)["employee_id"].isNull());
    EXPECT_EQ((*row)["note"].text(), "нет");
}

TEST_F(SchemaUtilsTest, AddColumnIfMissingOnMissingTableDoesNothing) {
    // A missing table is neither created nor reported as an error.
    EXPECT_NO_THROW(addColumnIfMissing(db, "documents", "supplier_id", "INTEGER"));
    EXPECT_FALSE(tableExists(db, "documents"));
}

TEST_F(SchemaUtilsTest, NamesThatAreNotPlainIdentifiersAreRefused) {
    for (const char* name :
         {"", "1sales", "sales; DROP TABLE sales", "sales--", "sa les", "\"sales\"", "sales'", "sales)", "продажи"}) {
        EXPECT_THROW(tableExists(db, name), std::invalid_argument) << name;
        EXPECT_THROW(tableColumns(db, name), std::invalid_argument) << name;
        EXPECT_THROW(addColumnIfMissing(db, name, "x", "INTEGER"), std::invalid_argument) << name;
        EXPECT_THROW(addColumnIfMissing(db, "sales", name, "INTEGER"), std::invalid_argument) << name;
    }
    // The refused calls changed nothing: the columns and the single row are as SetUp left them.
    EXPECT_EQ(tableColumns(db, "sales"), (std::set<std::string>{"id", "total"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sales").toInt(), 1);
}

}  // namespace
}  // namespace kavro
