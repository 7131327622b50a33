/*
 * Tests IntegrityCheckAside, which runs the database integrity check off the UI thread and hands
 * its damage sentence to a callback on the UI thread. The fixture builds a shop file, takes a
 * backup, adds a small notes table and a large bulk table, checkpoints the log into the file,
 * closes it, corrupts the notes table's root page and reopens the shop. The tests pump the Qt
 * event loop with turnUntil, check that the sentence matches the synchronous checkIntegrity
 * result, and check that a restore or destroying the aside stops the check so the callback never
 * runs.
 */
#include "ui/view_models/integrity_check_aside.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "data/services/database/damaged_file.h"
#include "data/services/database/database_service.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

namespace fs = std::filesystem;

class IntegrityCheckAsideTest : public ::testing::Test {
protected:
    // A shop whose notes table is damaged, with enough other pages that its check takes a while.
    void SetUp() override {
        {
            // The inner block closes this service before the file on disk is corrupted.
            auto service = DatabaseService::open(support.path().string());
            // The backup is taken before the notes table exists, so restoring it replaces the file
            // with one that lacks the damaged table.
            backup = service->backupSync();
            SqliteConnection& db = service->db();
            db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
            // 300 rows of zero-padded 100-digit text fill the notes table's pages.
            db.exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO notes (text) SELECT printf('%0100d', i) FROM n");
            db.exec("CREATE TABLE bulk (blob BLOB)");
            // 40 000 rows of 900 random bytes, about 36 MB, make the check run long enough to be
            // stopped midway.
            db.exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                "INSERT INTO bulk SELECT randomblob(900) FROM n");
            // The TRUNCATE checkpoint moves every logged page into the main file, so the scribble
            // hits the pages the check will read.
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        scribbleRootPage(support.path() / "Kavro" / "kavro.db", "notes");
        // Reopened over the damaged file; the tests build their asides on this service.
        database = DatabaseService::open(support.path().string());
    }

    // Turns the event loop until `done` or the time has passed.
    template <class Done>
    void turnUntil(Done done, std::chrono::milliseconds most = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + most;
        // Checks done() before each turn, so a condition already met returns without waiting.
        while (!done() && std::chrono::steady_clock::now() < until) {
            // Each turn runs queued events for up to 10 ms; the callback is delivered only during
            // these turns.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Declared first, so the Qt application is built before and destroyed after the database and
    // the temp directory.
    QtApplicationScope app;
    TempDir support;
    std::string backup;
    std::unique_ptr<DatabaseService> database;
};

TEST_F(IntegrityCheckAsideTest, TheDamageSentenceArrivesOnTheUiThread) {
    std::optional<std::string> found;
    bool onUiThread = false;
    IntegrityCheckAside check(*database, [&](const std::string& sentence) {
        found = sentence;
        // Records whether the callback ran on the application's own thread.
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    turnUntil([&] { return found.has_value(); });
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->starts_with("Файл базы данных повреждён: ")) << *found;
    // The asynchronous sentence is the same text the synchronous check returns.
    EXPECT_EQ(*found, database->checkIntegrity());
    EXPECT_TRUE(onUiThread);
}

TEST_F(IntegrityCheckAsideTest, ARestoreOrTheEndStopsTheCheckAndNothingArrives) {
    bool found = false;
    {
        IntegrityCheckAside check(*database, [&](const std::string&) { found = true; });
        // The restore happens while the check of the damaged file is still running.
        database->restore(backup);
        // The check of the replaced file ended with the restore.
        turnUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    EXPECT_FALSE(found);
    {
        // Built and destroyed at once; the processEvents call after it flushes anything still
        // queued, and nothing arrives.
        IntegrityCheckAside check(*database, [&](const std::string&) { found = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(found);
}

}  // namespace
}  // namespace kavro::test
