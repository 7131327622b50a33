#include "data/db/shared_snapshot.h"

#include <cstdint>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

std::int64_t count(SqliteConnection& db) { return db.scalar("SELECT COUNT(*) FROM t").integer(); }

class SharedSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.emplace(dir_.file("s.db"));
        db_->exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1)");
        writer_.emplace(dir_.file("s.db"));
    }

    test::TempDir dir_;
    std::optional<SqliteConnection> db_;
    std::optional<SqliteConnection> writer_;
};

// The two halves of one answer are read on two threads; a sale committed between them must show
// in both or in neither.
TEST_F(SharedSnapshotTest, BothConnectionsSeeTheSameRowsAndNeitherSeesALaterCommit) {
    writer_->exec("INSERT INTO t VALUES (2)");
    {
        const SharedSnapshot snapshot(*db_);
        ASSERT_NE(snapshot.aside(), nullptr);
        writer_->exec("INSERT INTO t VALUES (3)");
        std::int64_t aside = 0;
        std::thread([&] { aside = count(*snapshot.aside()); }).join();
        EXPECT_EQ(aside, 2);
        EXPECT_EQ(count(*db_), 2);
        EXPECT_THROW(snapshot.aside()->exec("INSERT INTO t VALUES (4)"), std::exception);
    }
    EXPECT_TRUE(db_->autocommit());
    EXPECT_EQ(count(*db_), 3);
}

TEST_F(SharedSnapshotTest, WithoutASecondConnectionTheFirstStillReadsOneSnapshot) {
    // Inside a transaction of its own, the connection's uncommitted rows are part of the answer.
    db_->exec("BEGIN");
    db_->exec("INSERT INTO t VALUES (2)");
    {
        const SharedSnapshot snapshot(*db_);
        EXPECT_EQ(snapshot.aside(), nullptr);
        EXPECT_EQ(count(*db_), 2);
    }
    EXPECT_FALSE(db_->autocommit());
    db_->exec("ROLLBACK");

    // A database in memory cannot be opened a second time.
    SqliteConnection memory(":memory:");
    memory.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1)");
    {
        const SharedSnapshot snapshot(memory);
        EXPECT_EQ(snapshot.aside(), nullptr);
        EXPECT_FALSE(memory.autocommit());
        EXPECT_EQ(count(memory), 1);
    }
    EXPECT_TRUE(memory.autocommit());
}

}  // namespace
}  // namespace kavro
