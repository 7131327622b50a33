/*
 * Tests that ReadTransaction holds one read snapshot of a WAL database for as long as it lives and
 * ends it on leaving scope, even when a read inside it throws. A transaction the caller already
 * opened is left untouched. A second connection to the same file commits rows in between to show
 * what the held snapshot sees. The last test checks that SqliteStatement's positional text and
 * isNull agree with the column values it returns.
 */
#include "data/db/read_transaction.h"

#include <optional>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class ReadTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.emplace(dir_.file("r.db"));
        // WAL lets writer_ commit while db_ holds its snapshot instead of waiting for it to end.
        db_->exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1)");
        writer_.emplace(dir_.file("r.db"));
    }
    std::int64_t count() { return db_->scalar("SELECT COUNT(*) FROM t").integer(); }

    test::TempDir dir_;
    std::optional<SqliteConnection> db_;
    std::optional<SqliteConnection> writer_;
};

TEST_F(ReadTransactionTest, ReadsWhileHeldSeeOneSnapshotAndTheNextOnesSeeNewRows) {
    {
        const ReadTransaction read(*db_);
        EXPECT_FALSE(db_->autocommit());
        EXPECT_EQ(count(), 1);
        writer_->exec("INSERT INTO t VALUES (2)");
        // The writer's commit stays invisible while the snapshot is held.
        EXPECT_EQ(count(), 1);
    }
    EXPECT_TRUE(db_->autocommit());
    EXPECT_EQ(count(), 2);
}

TEST_F(ReadTransactionTest, InsideAnOpenTransactionItLeavesThatTransactionAlone) {
    db_->exec("BEGIN");
    db_->exec("INSERT INTO t VALUES (3)");
    { const ReadTransaction read(*db_); }
    EXPECT_FALSE(db_->autocommit());
    db_->exec("ROLLBACK");
    EXPECT_EQ(count(), 1);
}

TEST_F(ReadTransactionTest, AFailingReadEndsItAndTheConnectionGoesOn) {
    EXPECT_THROW(
        {
            const ReadTransaction read(*db_);
            db_->scalar("SELECT * FROM missing");
        },
        std::exception);
    // The throw left the scope, and the snapshot ended with it, so the new row is seen.
    EXPECT_TRUE(db_->autocommit());
    writer_->exec("INSERT INTO t VALUES (2)");
    EXPECT_EQ(count(), 2);
}

TEST(SqliteStatementByPosition, TextAndNullReadAsTheCellsThemselvesDo) {
    test::TempDir dir;
    SqliteConnection db(dir.file("p.db"));
    SqliteStatement row = db.prepare("SELECT 42, 2.5, 3.0, 'Чай', '', NULL, x'6869'");
    ASSERT_TRUE(row.step());
    for (int column = 0; column < row.columnCount(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(row.text(column), row.column(column).text());
        EXPECT_EQ(row.isNull(column), row.column(column).isNull());
    }
    // A real stored as 3.0 reads back as the text "3.0", not "3".
    EXPECT_EQ(row.text(2), "3.0");
    EXPECT_TRUE(row.isNull(5));
}

}  // namespace
}  // namespace kavro
