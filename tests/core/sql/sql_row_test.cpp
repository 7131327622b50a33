/*
 * Tests reading query rows by column name and the lenient but exact conversions of SqlValue, using
 * a real SQLite file in a temporary directory.
 */
#include "core/sql/sql_row.h"

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

TEST(SqlRow, QueryRowsReadByNameWithTheLaterOfRepeatedColumns) {
    test::TempDir dir;
    SqliteConnection db(dir.file("t.db"));
    const auto row = db.queryOne("SELECT 1 AS id, 'a' AS name, NULL AS note, 2.5 AS qty, 7 AS id");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["id"], SqlValue(7));
    EXPECT_EQ((*row)["name"].text(), "a");
    EXPECT_TRUE((*row)["note"].isNull());
    // A missing column reads as NULL rather than failing, so has() is the only way to tell it
    // apart from a real NULL column.
    EXPECT_TRUE((*row)["missing"].isNull());
    EXPECT_FALSE(row->has("missing"));
    EXPECT_EQ((*row)["qty"].text(), "2.5");

    SqlRow built{{"x", SqlValue(1)}};
    built.set("x", SqlValue("two"));
    EXPECT_EQ(built.cells().size(), 1u);
    EXPECT_EQ(built["x"].text(), "two");
}

TEST(SqlValue, ConversionsAreLenientButExact) {
    EXPECT_EQ(SqlValue("42").toInt(), 42);
    EXPECT_EQ(SqlValue(3.0).toInt(), 3);
    EXPECT_FALSE(SqlValue(3.5).toInt());
    EXPECT_FALSE(SqlValue("4,5").toDouble());
    EXPECT_EQ(SqlValue("4.5").toDouble(), 4.5);
    EXPECT_EQ(SqlValue(5.0).text(), "5.0");
    EXPECT_EQ(SqlValue().text(), "");
}

}  // namespace
}  // namespace kavro
