/*
 * Tests SqliteConnection's statement cache, its commit stamp and the errors it raises, reading the
 * engine's own list of prepared statements through sqlite3_next_stmt to see what the cache holds.
 * The cache tests check that a text run again reuses one statement with nothing left over from the
 * last call, and that a nested run of a text already in use gets a statement of its own. They also
 * check that a failed step or prepare leaves the cache usable, that a partly read statement is
 * reset, and that no more than statementCacheCapacity statements are kept. The stamp tests check
 * which commits run the callback given to stampCommits, and that a failing write or stamp is
 * rolled back whole.
 */
#include "data/db/sqlite_connection.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/db/sqlite_error.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

// The statements the engine holds for the connection whose text is the given one.
int preparedCopiesOf(SqliteConnection& db, const std::string& sql) {
    // Walks every statement the engine holds open on the handle and counts those whose SQL matches
    // exactly, so 1 after several runs means the cache reused one statement.
    int copies = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db.handle(), nullptr); st; st = sqlite3_next_stmt(db.handle(), st)) {
        if (sql == sqlite3_sql(st)) ++copies;
    }
    return copies;
}

// Counts every statement prepared on the connection, whether it was made by the cache or not.
int preparedStatements(SqliteConnection& db) {
    int count = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db.handle(), nullptr); st; st = sqlite3_next_stmt(db.handle(), st)) {
        ++count;
    }
    return count;
}

class SqliteConnectionCacheTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    SqliteConnection db_{dir_.file("c.db")};

    void SetUp() override {
        db_.exec("CREATE TABLE t (a INTEGER UNIQUE, b TEXT)");
        db_.exec("INSERT INTO t VALUES (1, 'один'), (2, 'два'), (3, 'три')");
    }
    // Joins column a of each row with a trailing comma, so rows 1, 2, 3 give "1,2,3,".
    std::string column(const std::string& sql) {
        std::string out;
        for (const SqlRow& row : db_.query(sql)) out += row["a"].text() + ",";
        return out;
    }
};

TEST_F(SqliteConnectionCacheTest, ATextRunAgainReusesItsStatementWithNothingLeftOverFromTheLastCall) {
    const std::string insert = "INSERT INTO t (a, b) VALUES (?, ?)";
    db_.execute(insert, {10, "десять"});
    // One parameter this time: the second must not keep the previous call's value.
    db_.execute(insert, {11});
    db_.execute(insert, {12, "двенадцать"});
    // Three calls leave one prepared statement, and the second row's b is NULL because binding
    // only a must clear the value bound by the call before.
    EXPECT_EQ(preparedCopiesOf(db_, insert), 1);
    const std::vector<SqlRow> rows = db_.query("SELECT a, b FROM t WHERE a >= 10 ORDER BY a");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["b"].text(), "десять");
    EXPECT_TRUE(rows[1]["b"].isNull());
    EXPECT_EQ(rows[2]["b"].text(), "двенадцать");

    // The folded pattern ulike keeps for a statement belongs to one call, not to the text.
    const std::string like = "SELECT COUNT(*) FROM t WHERE ulike(?, b)";
    // Rows whose b matches "%ДВ%" in any case are два and двенадцать, giving 2; had the third call
    // kept the second call's pattern it would count 1.
    EXPECT_EQ(db_.scalar(like, {"%ДВ%"}).integer(), 2);
    EXPECT_EQ(db_.scalar(like, {"Оди%"}).integer(), 1);
    EXPECT_EQ(db_.scalar(like, {"%ДВ%"}).integer(), 2);
    EXPECT_EQ(preparedCopiesOf(db_, like), 1);
}

TEST_F(SqliteConnectionCacheTest, ANestedQueryOfTheSameTextGetsItsOwnStatement) {
    const std::string all = "SELECT a FROM t ORDER BY a";
    std::string outer;
    {
        // The statement is taken from the cache while it is in use, so the query run inside the
        // loop cannot reuse it and must prepare its own.
        CachedStatement st = db_.cached(all);
        while (st->step()) {
            outer += st->column(0).text() + ":";
            // Runs while the outer statement is between rows.
            outer += column(all);
            outer += " ";
        }
        // While the outer statement is still held the count is 1, so each inner statement was
        // finalized when its query ended rather than kept.
        EXPECT_EQ(preparedCopiesOf(db_, all), 1);  // the inner one is gone already
    }
    EXPECT_EQ(outer, "1:1,2,3, 2:1,2,3, 3:1,2,3, ");
    // Once the outer statement is given back, the text is cached once and runs again from its
    // first row.
    EXPECT_EQ(preparedCopiesOf(db_, all), 1);
    EXPECT_EQ(column(all), "1,2,3,");
}

TEST_F(SqliteConnectionCacheTest, AFailedStepReportsTheEngineAndLeavesTheStatementUsable) {
    const std::string insert = "INSERT INTO t (a, b) VALUES (?, ?)";
    try {
        // a = 2 is already in the table, so the UNIQUE constraint fails when the statement is
        // stepped.
        db_.execute(insert, {2, "снова два"});
        FAIL() << "a duplicate was inserted";
    } catch (const SqliteError& e) {
        // The error carries the engine's own message and extended code.
        EXPECT_STREQ(e.what(), "UNIQUE constraint failed: t.a");
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    // execute returns the number of changed rows; the failed statement was reset, so the same
    // cached statement now inserts 4.
    EXPECT_EQ(db_.execute(insert, {4, "четыре"}), 1);
    EXPECT_EQ(preparedCopiesOf(db_, insert), 1);
    EXPECT_EQ(column("SELECT a FROM t ORDER BY a"), "1,2,3,4,");

    // A text that does not compile is refused every time and keeps no place in the cache.
    for (int i = 0; i < 2; ++i) {
        try {
            // Preparing fails, so nothing is cached and the second try fails in the same way.
            db_.query("SELECT a FROM missing");
            FAIL() << "a query of a missing table ran";
        } catch (const SqliteError& e) {
            EXPECT_STREQ(e.what(), "no such table: missing");
        }
    }
}

TEST_F(SqliteConnectionCacheTest, AStatementLeftBeforeItsLastRowHoldsNoLock) {
    // Only the first of three rows is read; the statement must still be reset on its way back.
    EXPECT_EQ(db_.queryOne("SELECT a FROM t ORDER BY a")->operator[]("a").integer(), 1);
    // queryOne and scalar read only the first row; a statement left pending would keep the table
    // locked, and the DROP TABLE below would fail.
    EXPECT_EQ(db_.scalar("SELECT a FROM t ORDER BY a DESC").integer(), 3);
    EXPECT_NO_THROW(db_.exec("DROP TABLE t"));

    // The cached text compiles itself again against the new table.
    db_.exec("CREATE TABLE t (a INTEGER, b TEXT, c TEXT)");
    db_.exec("INSERT INTO t VALUES (7, 'семь', 'новый')");
    // The cached DESC text was prepared against the dropped table; the engine compiles it again
    // for the new one and returns 7.
    EXPECT_EQ(db_.scalar("SELECT a FROM t ORDER BY a DESC").integer(), 7);
}

TEST_F(SqliteConnectionCacheTest, TextsBuiltAtRunTimeDoNotGrowTheCacheBeyondItsCapacity) {
    // Forty more distinct texts than the cache holds, so every call prepares a new statement.
    const int texts = static_cast<int>(SqliteConnection::statementCacheCapacity) + 40;
    for (int i = 0; i < texts; ++i) {
        EXPECT_EQ(db_.scalar("SELECT " + std::to_string(i) + " + 1").integer(), i + 1);
    }
    // Older texts are evicted, so no more statements stay prepared than the capacity.
    EXPECT_LE(preparedStatements(db_), static_cast<int>(SqliteConnection::statementCacheCapacity));
    // The most recent texts are the ones kept.
    EXPECT_EQ(preparedCopiesOf(db_, "SELECT " + std::to_string(texts - 1) + " + 1"), 1);
    // "SELECT 0 + 1" was the first text used and is no longer held.
    EXPECT_EQ(preparedCopiesOf(db_, "SELECT 0 + 1"), 0);
}

TEST(SqliteConnectionCache, ARestoreReadsTheRestoredFileThroughTheSameTexts) {
    test::TempDir home;
    // HOME is set to an empty temporary folder for as long as homeEnv lives.
    test::ScopedEnv homeEnv("HOME", home.path().c_str());
    test::TempDir support;
    std::unique_ptr<DatabaseService> service = DatabaseService::open(support.path().string());
    const std::string setName = "UPDATE settings SET value = ? WHERE key = 'shop_name'";
    const std::string readName = "SELECT value FROM settings WHERE key = 'shop_name'";
    const std::string onlyBefore = "SELECT COUNT(*) FROM settings WHERE value = ?";

    service->db().execute(setName, {"Из копии"});
    // The backup holds the name set just before it.
    const std::string backup = service->createBackup();
    service->db().execute(setName, {"После копии"});
    EXPECT_EQ(service->db().scalar(readName).text(), "После копии");
    // onlyBefore now has a statement prepared on the old connection.
    EXPECT_EQ(service->db().scalar(onlyBefore, {"После копии"}).integer(), 1);
    const sqlite3* before = service->db().handle();

    // Restoring replaces the connection: the handle differs and onlyBefore is not prepared on it,
    // yet the same texts read the restored value and write again.
    service->restore(backup);
    SqliteConnection& restored = service->db();
    EXPECT_NE(restored.handle(), before);
    EXPECT_EQ(preparedCopiesOf(restored, onlyBefore), 0);
    EXPECT_EQ(restored.scalar(readName).text(), "Из копии");
    restored.execute(setName, {"Снова своя"});
    EXPECT_EQ(restored.scalar(readName).text(), "Снова своя");
}

// A connection whose commits are stamped: the stamp notes how many rows `t` holds as it runs, and
// whether it runs inside a transaction.
class SqliteConnectionStampTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    SqliteConnection db_{dir_.file("s.db")};

    void SetUp() override {
        db_.exec(
            "PRAGMA journal_mode = WAL; CREATE TABLE t (a INTEGER UNIQUE); INSERT INTO t VALUES (1);"
            "CREATE TABLE stamps (rows INTEGER, inTransaction INTEGER)");
        // The stamp records the count of t and whether a transaction is open, so each expected
        // string shows when the stamp ran relative to the writes.
        db_.stampCommits([](SqliteConnection& db) {
            db.execute("INSERT INTO stamps SELECT COUNT(*), ? FROM t", {db.autocommit() ? 0 : 1});
        });
    }
    std::vector<std::string> stamps() {
        std::vector<std::string> rows;
        for (const SqlRow& row : db_.query("SELECT rows, inTransaction FROM stamps ORDER BY rowid")) {
            rows.push_back(row["rows"].text() + (row["inTransaction"].integer() == 1 ? " in" : " outside"));
        }
        return rows;
    }
};

TEST_F(SqliteConnectionStampTest, EveryCommitThatChangedRowsRunsTheStampLastAndOnlySuch) {
    // Each case starts from t holding only 1 and from no stamps, runs its steps, and lists the
    // stamps expected in order.
    const struct {
        const char* name;
        std::function<void(SqliteConnection&)> run;
        std::vector<std::string> stamps;
    } cases[] = {
        {"a transaction that writes",
         [](SqliteConnection& db) {
             db.begin();
             db.execute("INSERT INTO t VALUES (2)");
             db.execute("INSERT INTO t VALUES (3)");
             // One stamp covers the whole transaction, taken before commit with both rows in: "3
             // in".
             db.commit();
         },
         {"3 in"}},
        {"a transaction that only reads",
         [](SqliteConnection& db) {
             db.begin();
             db.scalar("SELECT COUNT(*) FROM t");
             // A transaction that only read changed nothing, so it gets no stamp.
             db.commit();
         },
         {}},
        {"a write on its own", [](SqliteConnection& db) { db.execute("INSERT INTO t VALUES (2)"); }, {"2 in"}},
        {"a write on its own through a statement of its own",
         [](SqliteConnection& db) {
             SqliteStatement insert = db.prepare("INSERT INTO t VALUES (?)");
             for (const int a : {2, 3}) {
                 insert.bind(1, a);
                 insert.step();
                 // Each step of a statement run outside a transaction commits on its own, so each
                 // one gets its own stamp.
                 insert.reset();
             }
         },
         {"2 in", "3 in"}},
        {"a write on its own that changes nothing",
         [](SqliteConnection& db) { db.execute("INSERT OR IGNORE INTO t VALUES (1)"); },
         {}},
        {"schema and pragmas run by exec",
         [](SqliteConnection& db) { db.exec("CREATE TABLE u (b TEXT); PRAGMA user_version = 3"); },
         {}},
        {"VACUUM and a transaction begun by hand, which run as they do without a stamp",
         [](SqliteConnection& db) {
             db.execute("VACUUM");
             db.execute("BEGIN IMMEDIATE");
             db.execute("INSERT INTO t VALUES (2)");
             db.execute("COMMIT");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets t to its one row, clears the stamps and drops u so every case starts the same
        // way; exec stamps nothing, as the schema case shows.
        db_.exec("DELETE FROM t WHERE a <> 1; DELETE FROM stamps; DROP TABLE IF EXISTS u");
        c.run(db_);
        EXPECT_EQ(stamps(), c.stamps);
        // Every case must end outside a transaction, whether or not it wrote anything.
        EXPECT_TRUE(db_.autocommit());
    }
}

TEST_F(SqliteConnectionStampTest, AFailingWriteOrStampOnItsOwnLeavesNothingAndKeepsItsError) {
    try {
        // A duplicate a = 1 fails, and neither the row nor a stamp is left.
        db_.execute("INSERT INTO t VALUES (1)");
        ADD_FAILURE() << "a duplicate must fail";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
        EXPECT_STREQ(e.what(), "UNIQUE constraint failed: t.a");
    }
    EXPECT_TRUE(db_.autocommit());
    EXPECT_EQ(stamps(), std::vector<std::string>{});

    // A stamp that fails makes its write fail too: the insert of 2 is rolled back and t still
    // holds one row.
    db_.stampCommits([](SqliteConnection& db) { db.execute("INSERT INTO missing VALUES (1)"); });
    EXPECT_THROW(db_.execute("INSERT INTO t VALUES (2)"), SqliteError);
    EXPECT_TRUE(db_.autocommit());
    EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM t").integer(), 1);
}

}  // namespace
}  // namespace kavro
