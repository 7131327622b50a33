// The shop file stopped anywhere, in a process of its own killed with SIGKILL: at work, while a
// checkpoint copies its log in, and at its first start of this release, whose first write gives it
// its lineage (and its identity); and a file of the previous release beside the log it left.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/db/database_seed.h"
#include "data/db/file_identity.h"
#include "data/db/migration_runner.h"
#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/db/wal_frames.h"
#include "data/services/database/damaged_file.h"
#include "data/services/database/database_service.h"
#include "data/services/database/killed_child.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ShopFileStopTest : public ::testing::Test {
protected:
    test::TempDir support;
    fs::path databaseFile = DatabaseService::filePathFor(support.path().string());
    test::TempDir fixtures;

    // A shop as release 14 left it, in its journal mode, with its name and goods.
    void writeVersion14Shop(const fs::path& path) {
        fs::create_directories(path.parent_path());
        test::makeDatabaseAtVersion(path.string(), 14);
        SqliteConnection db(path.string());
        db.exec("PRAGMA journal_mode = WAL");
        db.execute("UPDATE settings SET value = ? WHERE key = 'shop_name'", {"Ромашка"});
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO products (name) SELECT 'Товар ' || i FROM n");
    }

    // The data folder's shop as a copy of the file at `fixture`, without a log.
    void putInPlace(const fs::path& fixture) {
        fs::remove_all(databaseFile.parent_path());
        fs::create_directories(databaseFile.parent_path());
        fs::copy_file(fixture, databaseFile);
    }

    // The data folder's file and its -wal copied into the folder `aside`, as a stop leaves them.
    void keepAside(const fs::path& aside) {
        fs::create_directories(aside);
        for (const char* suffix : {"", "-wal"}) {
            fs::copy_file(databaseFile.string() + suffix, aside / ("kavro.db" + std::string(suffix)));
        }
    }

    // Opens the shop as the program does and checks what a sound shop shows.
    std::unique_ptr<DatabaseService> openSound() {
        std::unique_ptr<DatabaseService> service;
        try {
            service = DatabaseService::open(support.path().string());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused: " << e.what();
            return nullptr;
        }
        EXPECT_EQ(service->writeRefusal(), "");
        EXPECT_EQ(service->schemaVersion(), targetSchemaVersion);
        EXPECT_EQ(service->db().scalar("PRAGMA integrity_check").text(), "ok");
        return service;
    }
};

// ---- a child that stops itself after a given commit of its own ----

// Set in the child only, before it opens anything: every connection it opens then counts the
// commits that write to the log and, at the first statement begun after the `stopAfter`-th, kills
// the process.
struct StopAfterCommit {
    static inline std::string file;
    static inline int stopAfter = 0;
    static inline int counted = 0;
    static inline bool committing = false;
    static inline std::pair<std::uint64_t, std::uint64_t> lastLog{};

    static void arm(const fs::path& path, int commit) {
        file = path.string();
        stopAfter = commit;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StopAfterCommit::onOpen));
    }
    static int onOpen(sqlite3* db, char**, const void*) {
        sqlite3_commit_hook(db, &StopAfterCommit::onCommit, nullptr);
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StopAfterCommit::onStatement, nullptr);
        return SQLITE_OK;
    }
    static int onCommit(void*) {
        committing = true;
        return 0;
    }
    static int onStatement(unsigned, void*, void*, void*) {
        if (!committing) return 0;
        committing = false;
        // A commit that wrote nothing leaves the log as it was: it is not counted.
        std::uint64_t frames = 0;
        std::uint64_t commits = 0;
        WalFrames::read(
            file, [&](std::uint32_t, const unsigned char*, std::size_t) { ++frames; },
            [&](std::uint32_t) { ++commits; });
        if (std::pair(frames, commits) == lastLog) return 0;
        lastLog = {frames, commits};
        if (++counted >= stopAfter) std::raise(SIGKILL);
        return 0;
    }
};

// The first start of this release, on a shop of an earlier one or on a new shop, stopped after
// each of the commits it makes, one after another: its first write, which gives the lineage and the
// identity, the migrations', the seed's. Stopped after any, the shop opens, upgraded, with its goods.
TEST_F(ShopFileStopTest, AFirstStartStoppedAfterAnyOfItsCommitsLeavesAShopThatOpens) {
    const fs::path shop = fixtures.path() / "shop.db";
    writeVersion14Shop(shop);
    const struct {
        const char* name;
        std::optional<fs::path> file;  // nothing: a new shop
        const char* shopName;
        std::int64_t products;
    } cases[] = {{"a shop of release 14", shop, "Ромашка", 307}, {"a new shop", std::nullopt, "Магазин", 0}};
    for (const auto& c : cases) {
        bool namedInTheLogOnly = false;
        for (int commit = 1;; ++commit) {
            SCOPED_TRACE(std::string(c.name) + ", stopped after commit " + std::to_string(commit));
            fs::remove_all(databaseFile.parent_path());
            if (c.file) putInPlace(*c.file);
            const test::Killed killed = test::runAndKill(
                [&](const test::Tell&) {
                    StopAfterCommit::arm(databaseFile, commit);
                    DatabaseService::open(support.path().string());
                },
                {});
            ASSERT_TRUE(killed.killed) << killed.failure;
            if (killed.done) break;  // the start made fewer commits
            ASSERT_TRUE(fs::exists(databaseFile.string() + "-wal"));
            // The commit that named the file is in its log and not in the file alone.
            const std::optional<FileIdentity::Header> logged = FileIdentity::inLog(databaseFile.string());
            const std::optional<FileIdentity::Header> alone = FileIdentity::inFile(databaseFile.string());
            if (logged && logged->identity != 0 && (!alone || alone->identity == 0)) namedInTheLogOnly = true;

            const std::unique_ptr<DatabaseService> service = openSound();
            ASSERT_NE(service, nullptr);
            EXPECT_EQ(service->db().scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), c.shopName);
            EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM products").integer(), c.products);
        }
        EXPECT_TRUE(namedInTheLogOnly) << c.name
                                       << ": no stop fell between the identity's first write and its checkpoint";
    }
}

// Another program reads the shop (a report tool, a sync) while this release starts on it for the
// first time: nothing waits for it, and a stop then leaves a shop that opens.
TEST_F(ShopFileStopTest, AReaderOfAnotherProgramAtTheFirstStartHoldsNothingUpAndAStopThenLeavesAShopThatOpens) {
    const fs::path shop = fixtures.path() / "shop.db";
    writeVersion14Shop(shop);
    putInPlace(shop);
    auto reader = std::make_unique<SqliteConnection>(databaseFile.string());
    // Its closing must not copy in the log it finds: that is the program's to do.
    reader->checkpointOnClose(false);
    reader->exec("BEGIN");
    ASSERT_EQ(reader->scalar("SELECT COUNT(*) FROM products").integer(), 307);

    const test::Killed killed = test::runAndKill(
        [&](const test::Tell& tell) {
            const auto began = std::chrono::steady_clock::now();
            const auto service = DatabaseService::open(support.path().string());
            tell(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                     .count());
        },
        {1, 0us});
    ASSERT_TRUE(killed.killed) << killed.failure;
    ASSERT_EQ(killed.told.size(), 1u);
    // Far from the five seconds a write waits for a lock.
    EXPECT_LT(killed.told[0], 4000) << "the start waited for the reader";
    reader->exec("ROLLBACK");
    reader.reset();

    const std::unique_ptr<DatabaseService> service = openSound();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->db().scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Ромашка");
}

// Random stops of a shop at work, its commits large enough for the checkpoints to copy its log in
// again and again and start it over; every commit the program made before the stop is there.
TEST_F(ShopFileStopTest, AShopKilledAtWorkAnywhereOpensWithEveryCommitItMade) {
    {
        const auto service = DatabaseService::open(support.path().string());
        service->db().exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    std::mt19937 random(20240521);
    std::int64_t last = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto after = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1200000)(random));
        const test::Killed killed = test::runAndKill(
            [&](const test::Tell& tell) {
                const auto service = DatabaseService::open(support.path().string());
                const std::string text(60000, 'x');
                for (std::int64_t note = last + 1;; ++note) {
                    service->transaction([&] {
                        service->db().execute("INSERT INTO notes (id, text) VALUES (?, ?)", {note, text});
                        service->db().execute("DELETE FROM notes WHERE id = ?", {note - 200});
                    });
                    tell(note);
                    // Now and then a pause, in which the checkpoints copy the whole log in, so that
                    // the next commit starts it over.
                    if (note % 40 == 0) std::this_thread::sleep_for(150ms);
                }
            },
            {0, after});
        ASSERT_TRUE(killed.killed) << killed.failure;

        const std::unique_ptr<DatabaseService> service = openSound();
        ASSERT_NE(service, nullptr);
        const std::int64_t made = killed.told.empty() ? last : killed.told.back();
        EXPECT_GE(service->db().scalar("SELECT MAX(id) FROM notes").integer(), made);
        last = service->db().scalar("SELECT MAX(id) FROM notes").integer();
    }
}

// The same through long runs of commits made back to back, past the length at which the
// committing thread copies the log's last frames itself and the program's readers let it start
// over, with a pause now and then in which the log's file is cut back; beside the program's own
// background reader and one that knows nothing of the program's, as another program's would.
TEST_F(ShopFileStopTest, AShopKilledThroughALongRunOfCommitsBesideReadersOpensWithEveryCommitItMade) {
    {
        const auto service = DatabaseService::open(support.path().string());
        service->db().exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    std::mt19937 random(20261218);
    std::int64_t last = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto after = std::chrono::microseconds(std::uniform_int_distribution<int>(300000, 3000000)(random));
        const test::Killed killed = test::runAndKill(
            [&](const test::Tell& tell) {
                const auto service = DatabaseService::open(support.path().string());
                std::atomic<bool> stop{false};
                const auto reading = [&](SqliteConnection& db) {
                    while (!stop) {
                        const ReadTransaction read(db);
                        db.scalar("SELECT COUNT(*) FROM notes");
                        std::this_thread::sleep_for(3ms);
                    }
                };
                const std::unique_ptr<DatabaseService> reader = service->openReader();
                SqliteConnection other(databaseFile.string(), SqliteConnection::Mode::readOnly);
                std::thread ours([&] { reading(reader->db()); });
                std::thread theirs([&] { reading(other); });
                const std::string text(60000, 'x');
                for (std::int64_t note = last + 1;; ++note) {
                    service->transaction([&] {
                        service->db().execute("INSERT INTO notes (id, text) VALUES (?, ?)", {note, text});
                        service->db().execute("DELETE FROM notes WHERE id = ?", {note - 200});
                    });
                    tell(note);
                    if (note % 500 == 0) std::this_thread::sleep_for(300ms);
                }
            },
            {0, after});
        ASSERT_TRUE(killed.killed) << killed.failure;

        const std::unique_ptr<DatabaseService> service = openSound();
        ASSERT_NE(service, nullptr);
        const std::int64_t made = killed.told.empty() ? last : killed.told.back();
        EXPECT_GE(service->db().scalar("SELECT MAX(id) FROM notes").integer(), made);
        last = service->db().scalar("SELECT MAX(id) FROM notes").integer();
    }
}

// A checkpoint stopped after any page, at work or at the first start of this release, leaves the
// file and its log as a shop that opens with its last commits.
TEST_F(ShopFileStopTest, ACheckpointStoppedAfterAnyPageLeavesAShopThatOpensWithItsLastCommits) {
    const fs::path atWork = fixtures.path() / "at-work";
    const fs::path firstStart = fixtures.path() / "first-start";
    const fs::path shop = fixtures.path() / "shop.db";
    writeVersion14Shop(shop);
    putInPlace(shop);
    std::int64_t priceOf7 = 0;
    {
        // The first start of this release, its commits left in the log.
        const auto service = DatabaseService::open(support.path().string());
        keepAside(firstStart);
        priceOf7 = service->db().scalar("SELECT price_minor FROM products WHERE id = 7").integer();
        // Then at work, over a file that has its lineage: goods and a price changed.
        ASSERT_EQ(service->db().scalar("PRAGMA wal_checkpoint(TRUNCATE)").integer(), 0) << "a checkpoint was held off";
        service->transaction([&] {
            service->db().exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO products (name) SELECT 'Новый ' || i FROM n");
        });
        // Between the program's commits, one of another program, which leaves no value in the lineage.
        test::commitIntoTheLog(databaseFile, "UPDATE products SET name = 'Из другой программы' WHERE id = 3");
        service->transaction([&] { service->db().execute("UPDATE products SET price_minor = 990 WHERE id = 7"); });
        keepAside(atWork);
    }
    const struct {
        fs::path files;
        std::int64_t products;
        std::int64_t ofTheOtherProgram;
    } cases[] = {{firstStart, 307, 0}, {atWork, 707, 1}};
    for (const auto& c : cases) {
        // Every page of the log, and so the first page, the lineage's and those around them.
        std::vector<std::uint32_t> pages;
        WalFrames::read((c.files / "kavro.db").string(),
                        [&](std::uint32_t page, const unsigned char*, std::size_t) { pages.push_back(page); },
                        [](std::uint32_t) {});
        std::sort(pages.begin(), pages.end());
        pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
        ASSERT_GT(pages.size(), 3u);
        for (const std::uint32_t lastPage : pages) {
            SCOPED_TRACE(c.files.filename().string() + ", stopped after page " + std::to_string(lastPage));
            putInPlace(c.files / "kavro.db");
            fs::copy_file(c.files / "kavro.db-wal", databaseFile.string() + "-wal");
            test::checkpointHalfWay(databaseFile, lastPage);

            const std::unique_ptr<DatabaseService> service = openSound();
            ASSERT_NE(service, nullptr);
            EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM products").integer(), c.products);
            EXPECT_EQ(
                service->db().scalar("SELECT COUNT(*) FROM products WHERE name = 'Из другой программы'").integer(),
                c.ofTheOtherProgram);
            EXPECT_EQ(service->db().scalar("SELECT price_minor FROM products WHERE id = 7").integer(),
                      c.files == atWork ? 990 : priceOf7);
        }
    }
}

// A file of the previous release, which has its identity and no lineage yet, opens as it did: with
// the commits of a log of its own, and without one; it gets its lineage in its first commit.
TEST_F(ShopFileStopTest, AFileOfThePreviousReleaseOpensWithAndWithoutALogOfItsOwn) {
    const fs::path shop = fixtures.path() / "previous.db";
    {
        SqliteConnection db(shop.string());
        db.exec("PRAGMA journal_mode = WAL");
        MigrationRunner(db, nullptr).run();
        DatabaseSeed::run(db);
        FileIdentity::giveOne(db);
        db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    for (const bool withItsLog : {false, true}) {
        SCOPED_TRACE(withItsLog ? "with a log of its own" : "without a log");
        putInPlace(shop);
        if (withItsLog) test::commitIntoTheLog(databaseFile, "INSERT INTO notes (text) VALUES ('в журнале')");
        const std::uint32_t identity = FileIdentity::inFile(shop.string())->identity;
        {
            const std::unique_ptr<DatabaseService> service = openSound();
            ASSERT_NE(service, nullptr);
            EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM notes").integer(), withItsLog ? 1 : 0);
            EXPECT_EQ(FileIdentity::of(service->db()), identity);
        }
        SqliteConnection alone("file:" + databaseFile.string() + "?immutable=1", SqliteConnection::Mode::readOnly);
        EXPECT_EQ(alone.scalar("SELECT COUNT(*) FROM file_lineage").integer(), 1);
    }
}

}  // namespace
}  // namespace kavro
