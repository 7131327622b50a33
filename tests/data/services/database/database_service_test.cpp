#include "data/services/database/database_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/errors/format_exception.h"
#include "core/security/pin_hasher.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/migration_runner.h"
#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/read_transaction.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/db/sqlite_error_text.h"
#include "data/services/database/damaged_file.h"
#include "support/temp_dir.h"
#include "support/unchangeable_mark.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// A file already at the newest version, built by the migrations, plus `notes` and a deferred
// foreign key for the transaction tests: it opens without running any migration.
void writeCurrentDatabase(const fs::path& path, const std::string& note) {
    fs::create_directories(path.parent_path());
    SqliteConnection db(path.string());
    MigrationRunner(db, [](int) {}).run();
    db.exec(R"(
        CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);
        CREATE TABLE parents (id INTEGER PRIMARY KEY);
        CREATE TABLE children (id INTEGER PRIMARY KEY,
            parent_id INTEGER REFERENCES parents(id) DEFERRABLE INITIALLY DEFERRED);)");
    db.execute("INSERT INTO notes (text) VALUES (?)", {note});
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

class DatabaseServiceTest : public ::testing::Test {
protected:
    test::TempDir home;     // the home folder the tests of the older installation hand in
    test::TempDir support;  // the application-support directory
    fs::path dataFolder = support.path() / "Kavro";
    fs::path databaseFile = dataFolder / "kavro.db";

    std::vector<std::string> notes(DatabaseService& service) {
        std::vector<std::string> texts;
        for (const auto& row : service.db().query("SELECT text FROM notes ORDER BY id"))
            texts.push_back(row["text"].text());
        return texts;
    }
};

// Records the transaction-control statements the service sends.
class StatementTrace {
public:
    explicit StatementTrace(SqliteConnection& db) : db_(db) {
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }
    std::vector<std::string> statements;

private:
    static int record(unsigned, void* self, void*, void* sql) {
        const std::string text = static_cast<const char*>(sql);
        for (const char* word : {"BEGIN", "SAVEPOINT", "RELEASE", "COMMIT", "ROLLBACK"}) {
            if (text.starts_with(word)) static_cast<StatementTrace*>(self)->statements.push_back(text);
        }
        return 0;
    }
    SqliteConnection& db_;
};

class DatabaseServiceTransactionTest : public DatabaseServiceTest {
protected:
    void SetUp() override {
        writeCurrentDatabase(databaseFile, "первая");
        service = DatabaseService::open(support.path().string());
    }
    void addNote(const std::string& text) { service->db().execute("INSERT INTO notes (text) VALUES (?)", {text}); }
    std::unique_ptr<DatabaseService> service;
};

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(DatabaseServiceTransactionTest, NestedLevelsUseNumberedSavepointsAndReturnTheResult) {
    StatementTrace trace(service->db());
    const int result = service->transaction([&] {
        addNote("a");
        service->transaction([&] {
            addNote("b");
            service->transaction([&] { addNote("c"); });
        });
        return 42;
    });
    EXPECT_EQ(result, 42);
    service->transaction([&] { addNote("d"); });

    EXPECT_EQ(trace.statements,
              (std::vector<std::string>{"BEGIN IMMEDIATE", "SAVEPOINT sp_1", "SAVEPOINT sp_2", "RELEASE sp_2",
                                        "RELEASE sp_1", "COMMIT", "BEGIN IMMEDIATE", "COMMIT"}));
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая", "a", "b", "c", "d"}));
}

TEST_F(DatabaseServiceTransactionTest, FailingInnerLevelUndoesOnlyItsOwnWork) {
    StatementTrace trace(service->db());
    service->transaction([&] {
        addNote("outer");
        try {
            service->transaction([&] {
                addNote("inner");
                throw Refusal("нельзя");
            });
        } catch (const Refusal&) {
        }
        addNote("after");
    });
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая", "outer", "after"}));
    EXPECT_EQ(trace.statements, (std::vector<std::string>{"BEGIN IMMEDIATE", "SAVEPOINT sp_1", "ROLLBACK TO sp_1",
                                                          "RELEASE sp_1", "COMMIT"}));
}

TEST_F(DatabaseServiceTransactionTest, FailingActionRollsEverythingBackAndRethrowsUnchanged) {
    try {
        service->transaction([&] {
            addNote("x");
            service->transaction([&] { addNote("y"); });
            throw Refusal("Недостаточно товара");
        });
        FAIL() << "the error must pass through";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), "Недостаточно товара");
    }
    EXPECT_TRUE(service->db().autocommit());
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая"}));

    StatementTrace trace(service->db());
    service->transaction([&] { addNote("z"); });  // the depth is back at 0
    EXPECT_EQ(trace.statements.front(), "BEGIN IMMEDIATE");
}

TEST_F(DatabaseServiceTransactionTest, FailingCommitRollsTheWholeTransactionBack) {
    // The deferred foreign key is only checked by COMMIT.
    try {
        service->transaction([&] {
            addNote("lost");
            service->db().exec("INSERT INTO children (parent_id) VALUES (99)");
        });
        FAIL() << "COMMIT must fail";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    EXPECT_TRUE(service->db().autocommit());
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая"}));
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM children").toInt(), 0);
}

TEST_F(DatabaseServiceTransactionTest, ErrorOfATransactionSqliteRolledBackItselfIsKept) {
    // OR ROLLBACK ends the whole transaction inside the engine, at either level; rolling back
    // again would fail and replace the real error.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "outer");
        try {
            service->transaction([&] {
                addNote("gone");
                const auto conflict = [&] {
                    service->db().exec("INSERT OR ROLLBACK INTO notes (id, text) VALUES (1, 'dup')");
                };
                if (nested) {
                    service->transaction(conflict);
                } else {
                    conflict();
                }
            });
            FAIL() << "the conflict must pass through";
        } catch (const SqliteError& e) {
            EXPECT_STREQ(e.what(), "UNIQUE constraint failed: notes.id");
        }
        EXPECT_TRUE(service->db().autocommit());
        EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая"}));
        StatementTrace trace(service->db());
        service->transaction([] {});
        EXPECT_EQ(trace.statements.front(), "BEGIN IMMEDIATE");
    }
}

// Commits `pages` pages in all, in commits of `each`: a note fills a page of its own. `afterEach`
// runs after every commit.
void commitPages(DatabaseService& service, int pages, int each, const std::function<void()>& afterEach = {}) {
    const std::string text(3000, 'x');
    for (int done = 0; done < pages; done += each) {
        service.transaction([&] {
            for (int i = 0; i < each; ++i) service.db().execute("INSERT INTO notes (text) VALUES (?)", {text});
        });
        if (afterEach) afterEach();
    }
}

// Until at least `count` checkpoints are made and no other follows for half a second.
void waitForCheckpoints(DatabaseService& service, int count) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 30s;
    int seen = -1;
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
        const int made = service.backgroundCheckpoints();
        if (made != seen) {
            seen = made;
            quietSince = std::chrono::steady_clock::now();
        } else if (made >= count && std::chrono::steady_clock::now() - quietSince > 500ms) {
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Until the checkpoints' thread has copied the log of `database` whole, as the header of the
// log's index in shared memory tells (SQLite's documented layout: the frames at byte 16, those
// copied at byte 96), or 30 s have passed.
void waitUntilCopiedWhole(const fs::path& database) {
    using namespace std::chrono_literals;
    const auto read = [&](std::streamoff at) {
        std::ifstream index(database.string() + "-shm", std::ios::binary);
        std::uint32_t value = 0;
        if (!index.seekg(at) || !index.read(reinterpret_cast<char*>(&value), sizeof value)) return std::uint32_t{0};
        return value;
    };
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        const std::uint32_t frames = read(16);
        if (frames > 0 && read(96) == frames) return;
        std::this_thread::sleep_for(5ms);
    }
}

TEST_F(DatabaseServiceTransactionTest, TheLogIsCopiedIntoTheFileOnAThreadOfItsOwnOnceAThousandPagesAreCommitted) {
    const auto logPages = [&] { return fs::file_size(databaseFile.string() + "-wal") / 4096; };
    // SQLite's own copy, made by the commit that brings the log past the threshold on the thread
    // that commits, is off.
    EXPECT_EQ(service->db().scalar("PRAGMA wal_autocheckpoint").toInt(), 0);
    commitPages(*service, 600, 50);
    EXPECT_EQ(service->backgroundCheckpoints(), 0);
    commitPages(*service, 600, 600);
    waitForCheckpoints(*service, 1);
    ASSERT_EQ(service->backgroundCheckpoints(), 1);

    // Copied whole once the commits pause, the log starts over at the next one rather than
    // growing by every page written.
    commitPages(*service, 1200, 100);
    waitForCheckpoints(*service, 2);
    const std::uintmax_t oneRun = logPages();
    EXPECT_GE(oneRun, 1000u);
    for (int run = 0; run < 5; ++run) {
        commitPages(*service, 1200, 100);
        waitUntilCopiedWhole(databaseFile);
    }
    EXPECT_LE(logPages(), oneRun * 3 / 2);

    // An unbroken run of small commits past the threshold gets a checkpoint now and then, not
    // one after each commit.
    const int before = service->backgroundCheckpoints();
    commitPages(*service, 4000, 20);
    waitForCheckpoints(*service, before + 1);
    EXPECT_LT(service->backgroundCheckpoints() - before, 200 / 4);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1 + 1200 + 6 * 1200 + 4000);
}

// Counts the times a connection's writes found the write lock taken and waited for it: its busy
// handler, which waits as the busy timeout does, in steps of a millisecond up to five seconds.
class LockWaits {
public:
    explicit LockWaits(SqliteConnection& db) : db_(db) { sqlite3_busy_handler(db.handle(), &LockWaits::wait, this); }
    ~LockWaits() { db_.exec("PRAGMA busy_timeout = 5000"); }
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;
    int waits() const { return waits_; }

private:
    static int wait(void* self, int tries) {
        if (tries == 0) ++static_cast<LockWaits*>(self)->waits_;
        if (tries >= 5000) return 0;
        sqlite3_sleep(1);
        return 1;
    }
    SqliteConnection& db_;
    std::atomic<int> waits_{0};
};

TEST_F(DatabaseServiceTransactionTest, NoCommitWaitsForAReaderOfAnOlderSnapshotAndTheLogStartsOverOnceItLetsGo) {
    const auto logBytes = [&] { return fs::file_size(databaseFile.string() + "-wal"); };
    const LockWaits writer(service->db());
    {
        // A reader's snapshot keeps every later frame in the log while it is held, and the copy
        // cannot reach the end of the log: the commits go on past the mark without ever finding
        // the write lock taken by the checkpoints.
        const std::unique_ptr<DatabaseService> reader = service->openReader();
        const ReadTransaction read(reader->db());
        EXPECT_EQ(reader->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1);
        commitPages(*service, 6000, 20, [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
        EXPECT_EQ(reader->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1);
        EXPECT_EQ(writer.waits(), 0);
    }
    const std::uintmax_t held = logBytes();
    EXPECT_GE(held, 6000u * 4096u);

    // The commits go on back to back, with no pause for a checkpoint to copy the log whole in:
    // the log starts over all the same, again and again: 80 MB committed, and its file stays
    // under 64 MB.
    std::uintmax_t largest = held;
    commitPages(*service, 20000, 20, [&] { largest = std::max(largest, logBytes()); });
    EXPECT_LT(largest, std::uintmax_t{64} << 20);
    EXPECT_EQ(writer.waits(), 0);
    // Once the writer is quiet the file is cut back: the log copied whole meanwhile, the next
    // commit starts it over, if the last of the run did not.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    commitPages(*service, 1, 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logBytes() > (std::uintmax_t{16} << 20) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(logBytes(), std::uintmax_t{16} << 20);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1 + 6000 + 20000 + 1);
}

TEST_F(DatabaseServiceTransactionTest, ThroughARunOfCommitsTheLogStartsOverBesideBackgroundReadersTakingTurns) {
    const auto logBytes = [&] { return fs::file_size(databaseFile.string() + "-wal"); };
    const LockWaits writer(service->db());
    // Two background readers, as the screens' reads and the search index's catch-up are: each
    // reads a snapshot for a few milliseconds, one after another, so that one of them is nearly
    // always in the log.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    const auto reading = [&] {
        const std::unique_ptr<DatabaseService> reader = service->openReader();
        while (!stop) {
            const ReadTransaction read(reader->db());
            reader->db().scalar("SELECT COUNT(*) FROM notes");
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            ++reads;
        }
    };
    std::thread first(reading);
    std::thread second(reading);
    std::uintmax_t largest = 0;
    commitPages(*service, 25000, 20, [&] { largest = std::max(largest, logBytes()); });
    stop = true;
    first.join();
    second.join();
    // 100 MB committed back to back: the log started over again and again, and no commit waited.
    EXPECT_LT(largest, std::uintmax_t{64} << 20);
    EXPECT_EQ(writer.waits(), 0);
    EXPECT_GT(reads.load(), 10);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1 + 25000);
}

// The default file system of the connections opened while it lives, which counts the flushes to
// disk of their database files and the cuts of their logs, those made on the thread that set it
// up apart, and passes everything on to the one it replaced.
class CountedFileCalls {
public:
    CountedFileCalls() : real_(sqlite3_vfs_find(nullptr)), thread_(std::this_thread::get_id()) {
        counting = this;
        vfs_ = *real_;
        vfs_.zName = "counted_file_calls";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &CountedFileCalls::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // The connections opened through it must be closed first.
    ~CountedFileCalls() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        counting = nullptr;
    }
    CountedFileCalls(const CountedFileCalls&) = delete;
    CountedFileCalls& operator=(const CountedFileCalls&) = delete;
    int databasesOpened() const { return opened_; }
    int databaseFlushes() const { return flushes_; }
    int logCutsOnThisThread() const { return cutsHere_; }
    int logCutsElsewhere() const { return cutsElsewhere_; }
    // From now on every cut of a log takes this long, as on a disk slow to take blocks back.
    void cutsTake(std::chrono::milliseconds time) { cutTime_ = time; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool database;
        bool log;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* counted = reinterpret_cast<File*>(file);
        counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
        counted->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        counted->log = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = counting->real_->xOpen(counting->real_, name, counted->real, flags, outFlags);
        counted->base.pMethods = counted->real->pMethods != nullptr ? &methods : nullptr;
        if (rc == SQLITE_OK && counted->database) ++counting->opened_;
        return rc;
    }
    static int sync(sqlite3_file* file, int flags) {
        if (reinterpret_cast<File*>(file)->database) ++counting->flushes_;
        return real(file)->pMethods->xSync(real(file), flags);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        if (reinterpret_cast<File*>(file)->log) {
            ++(std::this_thread::get_id() == counting->thread_ ? counting->cutsHere_ : counting->cutsElsewhere_);
            std::this_thread::sleep_for(counting->cutTime_.load());
        }
        return real(file)->pMethods->xTruncate(real(file), size);
    }

    static inline CountedFileCalls* counting = nullptr;
    static const sqlite3_io_methods methods;
    sqlite3_vfs* real_;
    const std::thread::id thread_;
    sqlite3_vfs vfs_{};
    std::atomic<int> opened_{0};
    std::atomic<int> flushes_{0};
    std::atomic<int> cutsHere_{0};
    std::atomic<int> cutsElsewhere_{0};
    std::atomic<std::chrono::milliseconds> cutTime_{std::chrono::milliseconds(0)};
};

const sqlite3_io_methods CountedFileCalls::methods = {
    3,
    [](sqlite3_file* file) { return real(file)->pMethods->xClose(real(file)); },
    [](sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
        return real(file)->pMethods->xRead(real(file), data, amount, offset);
    },
    [](sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    },
    &CountedFileCalls::truncate,
    &CountedFileCalls::sync,
    [](sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); },
    [](sqlite3_file* file, int lock) { return real(file)->pMethods->xLock(real(file), lock); },
    [](sqlite3_file* file, int lock) { return real(file)->pMethods->xUnlock(real(file), lock); },
    [](sqlite3_file* file, int* out) { return real(file)->pMethods->xCheckReservedLock(real(file), out); },
    [](sqlite3_file* file, int op, void* arg) { return real(file)->pMethods->xFileControl(real(file), op, arg); },
    [](sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); },
    [](sqlite3_file* file) { return real(file)->pMethods->xDeviceCharacteristics(real(file)); },
    [](sqlite3_file* file, int region, int size, int extend, void volatile** out) {
        return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
    },
    [](sqlite3_file* file, int offset, int n, int flags) {
        return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
    },
    [](sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); },
    [](sqlite3_file* file, int deleting) { return real(file)->pMethods->xShmUnmap(real(file), deleting); },
    [](sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
        return real(file)->pMethods->xFetch(real(file), offset, amount, out);
    },
    [](sqlite3_file* file, sqlite3_int64 offset, void* page) {
        return real(file)->pMethods->xUnfetch(real(file), offset, page);
    },
};

TEST_F(DatabaseServiceTransactionTest,
       WhatACopyShortOfTheLogsEndWroteIntoTheFileIsFlushedToDiskWithoutWaitingForTheEnd) {
    std::unique_ptr<DatabaseService> reader = service->openReader();
    // The checkpoints' connection opens once the first one is due, through the counting file
    // system.
    auto counted = std::make_unique<CountedFileCalls>();
    commitPages(*service, 600, 20);
    {
        // The copy stops at the reader's snapshot, six hundred frames into the log.
        const ReadTransaction read(reader->db());
        EXPECT_EQ(reader->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1 + 600);
        commitPages(*service, 1000, 20);
        waitForCheckpoints(*service, 1);
        ASSERT_EQ(counted->databasesOpened(), 1);
        // What it copied is on the disk, not left in the system's cache for the copy that reaches
        // the end of the log to write out in one go, however long the reader holds it off.
        EXPECT_GE(counted->databaseFlushes(), 1);
    }
    reader.reset();
    service.reset();
    counted.reset();
}

TEST_F(DatabaseServiceTransactionTest, ALongLogsFileIsCutBackByTheCheckpointsThreadAndNotByTheCommitThatStartsItOver) {
    const auto logBytes = [&] { return fs::file_size(databaseFile.string() + "-wal"); };
    // The program's writing connection too goes through the counting file system.
    service.reset();
    auto counted = std::make_unique<CountedFileCalls>();
    service = DatabaseService::open(support.path().string());
    {
        const std::unique_ptr<DatabaseService> reader = service->openReader();
        const ReadTransaction read(reader->db());
        reader->db().scalar("SELECT COUNT(*) FROM notes");
        commitPages(*service, 8000, 20);
    }
    const std::uintmax_t held = logBytes();
    EXPECT_GE(held, 8000u * 4096u);
    // Once the reader has let go, the log starts over at a commit and the file is cut back to
    // 16 MB, however long, while the writer pauses between its runs of commits.
    int rounds = 0;
    for (; rounds < 100 && logBytes() > (std::uintmax_t{16} << 20); ++rounds) {
        commitPages(*service, 400, 20, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_LE(logBytes(), std::uintmax_t{16} << 20);
    EXPECT_EQ(counted->logCutsOnThisThread(), 0);
    EXPECT_GE(counted->logCutsElsewhere(), 1);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM notes").toInt(), 1 + 8000 + rounds * 400);
    service.reset();
    counted.reset();
}

TEST_F(DatabaseServiceTransactionTest, AWriteBegunWhileALongLogsFileIsCutBackGetsTheLockBetweenTwoCuts) {
    const auto logBytes = [&] { return fs::file_size(databaseFile.string() + "-wal"); };
    service.reset();
    auto counted = std::make_unique<CountedFileCalls>();
    service = DatabaseService::open(support.path().string());
    {
        const std::unique_ptr<DatabaseService> reader = service->openReader();
        const ReadTransaction read(reader->db());
        reader->db().scalar("SELECT COUNT(*) FROM notes");
        commitPages(*service, 12000, 100);
    }
    // The log starts over at a commit once it is copied whole, which a pause of the writer's
    // lets the thread do; then the writer goes quiet, and on this disk every cut of the file
    // takes 300 ms.
    commitPages(*service, 400, 20, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    counted->cutsTake(std::chrono::milliseconds(300));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    commitPages(*service, 1, 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counted->logCutsElsewhere() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(counted->logCutsElsewhere(), 0);
    ASSERT_GT(logBytes(), std::uintmax_t{24} << 20);
    // A write begun meanwhile waits for that cut, not for all the others the file has left.
    const auto start = std::chrono::steady_clock::now();
    commitPages(*service, 1, 1);
    const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 1500.0);
    EXPECT_GT(logBytes(), std::uintmax_t{16} << 20) << "cut back whole before the write began";
    counted->cutsTake(std::chrono::milliseconds(0));
    service.reset();
    counted.reset();
}

TEST_F(DatabaseServiceTest, OpenSetsUpTheDataFolderAndTheConnection) {
    writeCurrentDatabase(databaseFile, "n");
    auto service = DatabaseService::open(support.path().string());

    EXPECT_EQ(service->directory(), dataFolder.string());
    EXPECT_EQ(service->path(), databaseFile.string());
    EXPECT_EQ(DatabaseService::filePathFor(support.path().string()), service->path());
    EXPECT_EQ(service->schemaVersion(), 18);
    EXPECT_EQ(service->db().scalar("PRAGMA journal_mode").text(), "wal");
    EXPECT_EQ(service->db().scalar("PRAGMA foreign_keys").toInt(), 1);
    EXPECT_EQ(service->db().scalar("PRAGMA busy_timeout").toInt(), 5000);
    EXPECT_EQ(&service->connectionProvider()(), &service->db());
    // The seed's 27 keys and the two that migrations 6 and 13 store.
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM settings").toInt(), 29);
    EXPECT_TRUE(entries(dataFolder / "backups").empty());  // nothing to migrate, so no backup
}

TEST_F(DatabaseServiceTest, EveryFileIsGivenAnIdentityOfItsOwnOnceWhichTheFileHoldsOnceClosed) {
    // The header as the file alone holds it, without its log.
    const auto identityAlone = [](const fs::path& file) {
        SqliteConnection alone("file:" + file.string() + "?immutable=1", SqliteConnection::Mode::readOnly);
        return alone.scalar("PRAGMA application_id").integer();
    };
    // A file of an older release, which has none yet.
    writeCurrentDatabase(databaseFile, "n");
    ASSERT_EQ(identityAlone(databaseFile), 0);
    std::int64_t first = 0;
    {
        auto service = DatabaseService::open(support.path().string());
        first = service->db().scalar("PRAGMA application_id").integer();
        EXPECT_NE(first, 0);
    }
    EXPECT_EQ(identityAlone(databaseFile), first);
    DatabaseService::open(support.path().string());
    EXPECT_EQ(identityAlone(databaseFile), first) << "given again";
    // A new shop of another data folder.
    test::TempDir other;
    DatabaseService::open(other.path().string());
    const std::int64_t second = identityAlone(DatabaseService::filePathFor(other.path().string()));
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
}

// The mode bits as stat reports them.
mode_t statMode(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "no file " << path;
    return info.st_mode & 0777;
}

TEST_F(DatabaseServiceTest, NewDataFolderAndDatabaseFilesAreTheOwnersOnly) {
    const mode_t previous = ::umask(022);  // what most desktops run with
    auto service = DatabaseService::open(support.path().string());
    ::umask(previous);

    EXPECT_EQ(statMode(dataFolder), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_EQ(statMode(databaseFile.string() + suffix), 0600u) << "kavro.db" << suffix;
    }
}

TEST_F(DatabaseServiceTest, ExistingDataFolderAndDatabaseFilesAreTightenedOnOpen) {
    writeCurrentDatabase(databaseFile, "n");
    {
        // Another connection keeps the journal files in place while they are loosened.
        SqliteConnection other(databaseFile.string());
        other.exec("PRAGMA journal_mode = WAL");
        other.execute("INSERT INTO notes (text) VALUES ('m')");
        fs::permissions(dataFolder, static_cast<fs::perms>(0755), fs::perm_options::replace);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::permissions(databaseFile.string() + suffix, static_cast<fs::perms>(0644), fs::perm_options::replace);
        }
        auto service = DatabaseService::open(support.path().string());

        EXPECT_EQ(statMode(dataFolder), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            EXPECT_EQ(statMode(databaseFile.string() + suffix), 0600u) << "kavro.db" << suffix;
        }
        EXPECT_EQ(notes(*service), (std::vector<std::string>{"n", "m"}));
    }
}

// A data folder or database file its owner made read-only. The tests run as root, which writes
// whatever the mode says: what shows the fault is the mode the program leaves and the bytes and
// files it leaves, not a write the system refuses.
class DatabaseServiceReadOnlyTest : public DatabaseServiceTest {
protected:
    // A shop the program has opened and closed, as the owner finds it.
    void writeShop() {
        writeCurrentDatabase(databaseFile, "первая");
        DatabaseService::open(support.path().string());
    }
    // Every file of the data folder with its bytes, and the folder's and the file's modes.
    struct Snapshot {
        std::vector<std::pair<std::string, std::string>> files;
        mode_t folder = 0;
        mode_t file = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot taken{{}, statMode(dataFolder), fs::exists(databaseFile) ? statMode(databaseFile) : 0};
        for (const std::string& name : entries(dataFolder)) {
            if (name != "kavro.lock") taken.files.emplace_back(name, fileBytes(dataFolder / name));
        }
        return taken;
    }
    static std::string sentenceFor(const fs::path& file) {
        return "Файл базы данных «" + file.string() +
               "» доступен только для чтения: программа показывает его данные, но ничего в него не "
               "записывает. Чтобы работать с базой, разрешите запись в файл в его свойствах и запустите "
               "программу снова.";
    }
};

TEST_F(DatabaseServiceReadOnlyTest, AFileTheOwnerMadeReadOnlyOpensForReadingAndStaysReadOnly) {
    for (const mode_t mode : {0400u, 0444u}) {
        SCOPED_TRACE(mode);
        fs::remove_all(dataFolder);
        writeShop();
        ::chmod(databaseFile.c_str(), mode);
        Snapshot before = snapshot();
        before.file = 0400;  // group and others lose their read, the owner gains nothing
        {
            auto service = DatabaseService::open(support.path().string());
            EXPECT_EQ(service->writeRefusal(), sentenceFor(databaseFile));
            EXPECT_EQ(notes(*service), std::vector<std::string>{"первая"});
            EXPECT_EQ(service->openReader()->db().scalar("SELECT COUNT(*) FROM notes").integer(), 1);
            EXPECT_EQ(service->checkIntegrity(), "");
            // A backup is the owner's copy, and may be written.
            const std::string backup = service->backupSync();
            EXPECT_EQ(
                SqliteConnection(backup, SqliteConnection::Mode::readOnly).scalar("SELECT text FROM notes").text(),
                "первая");
            const std::function<void()> writes[] = {
                [&] { service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('x')"); }); },
                [&] { service->db().execute("INSERT INTO notes (text) VALUES ('x')"); },
                [&] { service->db().exec("CREATE TABLE more (id INTEGER)"); },
                [&] { service->restore(backup); },
            };
            for (const auto& write : writes) {
                try {
                    write();
                    ADD_FAILURE() << "a write must be refused";
                } catch (const FormatException& e) {
                    EXPECT_EQ(e.what(), sentenceFor(databaseFile));
                }
            }
        }
        fs::remove_all(dataFolder / "backups");
        EXPECT_TRUE(snapshot() == before) << "the read-only file, its mode or its folder was written";
        EXPECT_EQ(statMode(databaseFile), 0400u);
        // Given write again, the file is the shop it was.
        ::chmod(databaseFile.c_str(), 0600);
        auto service = DatabaseService::open(support.path().string());
        EXPECT_EQ(service->writeRefusal(), "");
        service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('вторая')"); });
    }
}

TEST_F(DatabaseServiceReadOnlyTest, AReadOnlyFileWithCommitsInItsLogIsReadWithThem) {
    writeShop();
    SqliteConnection(databaseFile.string()).exec("PRAGMA journal_mode = WAL");
    test::commitIntoTheLog(databaseFile, "INSERT INTO notes (text) VALUES ('в журнале')");
    ::chmod(databaseFile.c_str(), 0400);
    const std::vector<std::string> before = {fileBytes(databaseFile), fileBytes(databaseFile.string() + "-wal")};
    {
        auto service = DatabaseService::open(support.path().string());
        EXPECT_EQ(service->writeRefusal(), sentenceFor(databaseFile));
        EXPECT_EQ(notes(*service), (std::vector<std::string>{"первая", "в журнале"}));
    }
    EXPECT_TRUE((std::vector<std::string>{fileBytes(databaseFile), fileBytes(databaseFile.string() + "-wal")}) ==
                before)
        << "the read-only file took its log in";
    EXPECT_EQ(statMode(databaseFile), 0400u);
}

TEST_F(DatabaseServiceReadOnlyTest, ADamagedReadOnlyFileTellsItsDamageAndARestoreThatItIsReadOnly) {
    writeShop();
    std::string backup;
    {
        auto sound = DatabaseService::open(support.path().string());
        backup = sound->backupSync();
    }
    SqliteConnection(databaseFile.string()).exec("CREATE INDEX notes_text ON notes(text)");
    test::scribbleRootPage(databaseFile, "notes_text");
    ::chmod(databaseFile.c_str(), 0400);
    const std::string before = fileBytes(databaseFile);
    {
        auto service = DatabaseService::open(support.path().string());
        EXPECT_TRUE(service->writeRefusal().starts_with("Файл базы данных повреждён: ")) << service->writeRefusal();
        try {
            service->restore(backup);
            ADD_FAILURE() << "a restore over a read-only file must be refused";
        } catch (const FormatException& e) {
            // The damage's sentence sends the owner to a restore, which is what is refused here.
            EXPECT_EQ(e.what(), sentenceFor(databaseFile));
        }
    }
    EXPECT_TRUE(fileBytes(databaseFile) == before);
    EXPECT_EQ(statMode(databaseFile), 0400u);
}

TEST_F(DatabaseServiceReadOnlyTest, AReadOnlyFileThatNeedsAnUpgradeOrAReadOnlyFolderIsRefusedUnchanged) {
    const struct {
        const char* name;
        std::function<void()> make;
        std::string refusal;
    } cases[] = {
        {"a file of an older version",
         [&] {
             fs::create_directories(dataFolder);
             ::chmod(dataFolder.c_str(), 0700);
             test::makeDatabaseAtVersion(databaseFile.string(), 14);
             ::chmod(databaseFile.c_str(), 0400);
         },
         "Файл базы данных «" + databaseFile.string() +
             "» доступен только для чтения, а этой версии программы нужно его обновить. Файл оставлен без "
             "изменений: разрешите запись в файл в его свойствах и запустите программу снова."},
        {"a read-only data folder",
         [&] {
             writeShop();
             ::chmod(dataFolder.c_str(), 0500);
         },
         "Папка данных «" + dataFolder.string() +
             "» доступна только для чтения: программе нужно записывать в неё журнал базы и резервные копии. Папка "
             "оставлена без изменений: разрешите запись в неё в свойствах папки и запустите программу снова."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (fs::exists(dataFolder)) ::chmod(dataFolder.c_str(), 0700);
        fs::remove_all(dataFolder);
        c.make();
        const Snapshot before = snapshot();
        try {
            DatabaseService::open(support.path().string());
            ADD_FAILURE() << "opened";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), c.refusal);
        }
        const Snapshot after = snapshot();
        EXPECT_TRUE(after == before) << "the refused file, its mode or its folder was written";
    }
    ::chmod(dataFolder.c_str(), 0700);
}

// The mark keeps even root from writing the file: the program reads it as a read-only one.
TEST_F(DatabaseServiceReadOnlyTest, AFileMarkedUnchangeableOpensForReadingAndIsLeftAsItWas) {
    if (const std::string why = test::UnchangeableMark::whyNotMarkable(support.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string sentence = "Файл базы данных «" + databaseFile.string() +
                                 "» помечен как неизменяемый: программа показывает его данные, но ничего в него не "
                                 "записывает. Снять отметку может только администратор компьютера, например командой "
                                 "«chattr -i " +
                                 databaseFile.string() + "»; затем запустите программу снова.";
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "with commits in its log" : "closed cleanly");
        fs::remove_all(dataFolder);
        writeShop();
        std::vector<std::string> expected{"первая"};
        if (logged) {
            SqliteConnection(databaseFile.string()).exec("PRAGMA journal_mode = WAL");
            test::commitIntoTheLog(databaseFile, "INSERT INTO notes (text) VALUES ('в журнале')");
            expected.push_back("в журнале");
        }
        // A reader of a log keeps its index in the -shm, whatever the file.
        const auto withoutIndex = [&] {
            Snapshot taken = snapshot();
            std::erase_if(taken.files, [](const auto& file) { return file.first == "kavro.db-shm"; });
            return taken;
        };
        const Snapshot before = withoutIndex();
        {
            const test::UnchangeableMark mark(databaseFile);
            auto service = DatabaseService::open(support.path().string());
            EXPECT_EQ(service->writeRefusal(), sentence);
            EXPECT_EQ(notes(*service), expected);
            EXPECT_EQ(service->openReader()->db().scalar("SELECT COUNT(*) FROM notes").integer(),
                      static_cast<std::int64_t>(expected.size()));
            const std::string backup = service->backupSync();
            EXPECT_EQ(SqliteConnection(backup, SqliteConnection::Mode::readOnly)
                          .scalar("SELECT COUNT(*) FROM notes")
                          .integer(),
                      static_cast<std::int64_t>(expected.size()));
            for (const std::function<void()>& write : std::initializer_list<std::function<void()>>{
                     [&] {
                         service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('x')"); });
                     },
                     [&] { service->restore(backup); },
                 }) {
                try {
                    write();
                    ADD_FAILURE() << "a write must be refused";
                } catch (const FormatException& e) {
                    EXPECT_EQ(e.what(), sentence);
                }
            }
        }
        fs::remove_all(dataFolder / "backups");
        EXPECT_TRUE(withoutIndex() == before) << "the unchangeable file, its log or its folder was written";
    }

    // One that would need an upgrade is refused as it is.
    fs::remove_all(dataFolder);
    fs::create_directories(dataFolder);
    ::chmod(dataFolder.c_str(), 0700);
    test::makeDatabaseAtVersion(databaseFile.string(), 14);
    const Snapshot before = snapshot();
    {
        const test::UnchangeableMark mark(databaseFile);
        try {
            DatabaseService::open(support.path().string());
            ADD_FAILURE() << "opened";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), "Файл базы данных «" + databaseFile.string() +
                                    "» помечен как неизменяемый, а этой версии программы нужно его обновить. Файл "
                                    "оставлен без изменений. Снять отметку может только администратор компьютера, "
                                    "например командой «chattr -i " +
                                    databaseFile.string() + "»; затем запустите программу снова.");
        }
    }
    EXPECT_TRUE(snapshot() == before) << "the refused file or its folder was written";
}

// What opening the data folder of `support` says as the user `uid`, in a process of its own.
std::string openedAsUser(const fs::path& support, uid_t uid) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string said = "opened";
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            said = "cannot become the user";
        } else {
            try {
                DatabaseService::open(support.string());
            } catch (const std::exception& e) {
                said = explainedErrorText(e);
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

TEST_F(DatabaseServiceTest, AFileOrFolderOfAnotherUserIsRefusedInASentenceAndAShortDetail) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user takes root";
    constexpr uid_t nobody = 65534;
    const std::string sentence =
        "Файл или папка программы принадлежат другому пользователю компьютера: запустите программу от имени их "
        "владельца\n";
    const struct {
        const char* name;
        fs::path owned;  // root's, where the rest is nobody's
        std::string detail;
    } cases[] = {
        {"the database file", databaseFile,
         "filesystem error: cannot make the file private: Operation not permitted [" + databaseFile.string() + "]"},
        {"the data folder", dataFolder,
         "filesystem error: cannot set permissions: Operation not permitted [" + dataFolder.string() + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataFolder);
        writeCurrentDatabase(databaseFile, "n");
        ::chmod(support.path().c_str(), 0755);
        ::chmod(dataFolder.c_str(), 0755);
        ::chmod(databaseFile.c_str(), 0644);
        for (const fs::path& path : {dataFolder, databaseFile}) {
            const uid_t owner = path == c.owned ? 0 : nobody;
            ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        }
        const std::string before = fileBytes(databaseFile);

        EXPECT_EQ(openedAsUser(support.path(), nobody), sentence + c.detail);

        EXPECT_TRUE(fileBytes(databaseFile) == before);
        EXPECT_EQ(statMode(databaseFile), 0644u);
    }
}

TEST_F(DatabaseServiceTest, OlderInstallationIsTakenOverWithItsWalAndLeftInPlace) {
    const fs::path legacy = home.path() / "kavro-data" / "kavro.db";
    writeCurrentDatabase(legacy, "старая");

    // The older program still has the file open: its last write sits only in the WAL.
    SqliteConnection older(legacy.string());
    older.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    older.execute("INSERT INTO notes (text) VALUES (?)", {"только в журнале"});
    ASSERT_TRUE(fs::exists(legacy.string() + "-wal"));
    ASSERT_TRUE(fs::exists(legacy.string() + "-shm"));

    auto service = DatabaseService::open(support.path().string(), home.path().string());
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"старая", "только в журнале"}));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_TRUE(fs::exists(legacy.string() + suffix)) << suffix;
    for (const auto& name : entries(dataFolder)) EXPECT_EQ(name.find(".import"), std::string::npos) << name;
}

TEST_F(DatabaseServiceTest, WithoutAHomeFolderNoOlderInstallationIsLookedFor) {
    writeCurrentDatabase(home.path() / "kavro-data" / "kavro.db", "старая");
    auto service = DatabaseService::open(support.path().string());
    EXPECT_FALSE(service->db().queryOne("SELECT 1 FROM sqlite_master WHERE name = 'notes'"));
}

TEST_F(DatabaseServiceTest, ExistingDatabaseIsNeverReplacedByTheOlderInstallation) {
    writeCurrentDatabase(home.path() / "kavro-data" / "kavro.db", "старая");
    writeCurrentDatabase(databaseFile, "текущая");
    auto service = DatabaseService::open(support.path().string(), home.path().string());
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"текущая"}));
}

TEST_F(DatabaseServiceTest, InterruptedTakeoverLeavesNoDatabaseAndIsRetriedAtNextStart) {
    const fs::path legacy = home.path() / "kavro-data" / "kavro.db";
    writeCurrentDatabase(legacy, "старая");
    fs::create_directory(legacy.string() + "-shm");  // a piece that cannot be copied

    EXPECT_THROW(DatabaseService::open(support.path().string(), home.path().string()), fs::filesystem_error);
    // No half-copied kavro.db, no temporary files.
    EXPECT_EQ(entries(dataFolder), std::vector<std::string>{"kavro.lock"});

    fs::remove(legacy.string() + "-shm");
    auto service = DatabaseService::open(support.path().string(), home.path().string());
    EXPECT_EQ(notes(*service), (std::vector<std::string>{"старая"}));
}

TEST_F(DatabaseServiceTest, FileOfANewerProgramIsRefusedAndLeftByteIdentical) {
    fs::create_directories(dataFolder);
    {
        SqliteConnection db(databaseFile.string());
        db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version = 19");
    }
    const std::string before = fileBytes(databaseFile);
    try {
        DatabaseService::open(support.path().string());
        FAIL() << "a newer file must be refused";
    } catch (const SchemaTooNewException& e) {
        EXPECT_EQ(e.found(), 19);
        EXPECT_EQ(e.supported(), 18);
        EXPECT_STREQ(e.what(),
                     "База данных создана более новой версией программы (схема 19, поддерживается 18). "
                     "Обновите программу.");
    }
    EXPECT_TRUE(fileBytes(databaseFile) == before) << "the file was changed";
    EXPECT_EQ(entries(dataFolder), (std::vector<std::string>{"kavro.db", "kavro.lock"}));
}

TEST_F(DatabaseServiceTest, FilesThatAreNotWhatTheirVersionSaysAreRefusedAndLeftByteIdentical) {
    const struct {
        const char* name;
        int version;  // the file is built at this version, then spoiled
        const char* spoil;
        const char* problem;
    } cases[] = {
        {"version 17 without sales", 17, "DROP TABLE sales", "нет таблицы «sales»"},
        {"version 7 without audit_log", 7, "DROP TABLE audit_log", "нет таблицы «audit_log»"},
        {"version 17 without schema_migrations", 17, "DROP TABLE schema_migrations", "нет таблицы «schema_migrations»"},
        {"negative user_version", 17, "PRAGMA user_version = -3", "неверная версия схемы -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataFolder);
        fs::create_directories(dataFolder);
        test::makeDatabaseAtVersion(databaseFile.string(), c.version);
        SqliteConnection(databaseFile.string()).exec(c.spoil);
        const std::string before = fileBytes(databaseFile);
        try {
            DatabaseService::open(support.path().string());
            ADD_FAILURE() << "the file must be refused";
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Файл базы данных повреждён или создан другой программой: ") +
                                                 c.problem + ". Файл оставлен без изменений.");
        }
        EXPECT_TRUE(fileBytes(databaseFile) == before) << "the file was changed";
        EXPECT_EQ(entries(dataFolder), (std::vector<std::string>{"kavro.db", "kavro.lock"})) << "no backup";
    }
}

TEST_F(DatabaseServiceTest, AMigrationRecordAboveTheKnownOnesIsAFileOfANewerProgram) {
    fs::create_directories(dataFolder);
    test::makeDatabaseAtVersion(databaseFile.string(), 18);
    SqliteConnection(databaseFile.string())
        .exec("INSERT INTO schema_migrations (version, name) VALUES (19, 'from_a_newer_program')");
    const std::string before = fileBytes(databaseFile);
    try {
        DatabaseService::open(support.path().string());
        FAIL() << "the file must be refused";
    } catch (const SchemaTooNewException& e) {
        EXPECT_EQ(e.found(), 19);
        EXPECT_EQ(e.supported(), 18);
    }
    EXPECT_TRUE(fileBytes(databaseFile) == before) << "the file was changed";
    EXPECT_EQ(entries(dataFolder), (std::vector<std::string>{"kavro.db", "kavro.lock"}));
}

TEST_F(DatabaseServiceTest, ASecondProgramOnTheSameDataFolderIsRefusedAndTouchesNothing) {
    auto first = DatabaseService::open(support.path().string());
    first->db().exec("PRAGMA wal_autocheckpoint = 0");
    first->db().execute("INSERT INTO settings (key, value) VALUES ('probe', 'первая')");
    const auto bytes = [&] {
        std::vector<std::string> all;
        for (const char* suffix : {"", "-wal", "-shm"}) all.push_back(fileBytes(databaseFile.string() + suffix));
        return all;
    };
    const std::vector<std::string> before = bytes();
    const std::vector<std::string> listing = entries(dataFolder);

    try {
        DatabaseService::open(support.path().string());
        FAIL() << "a second program must be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Программа уже запущена на этом компьютере");
    }
    EXPECT_TRUE(bytes() == before) << "the database was changed";
    EXPECT_EQ(entries(dataFolder), listing);

    // The lock goes with the program that held it.
    first.reset();
    auto next = DatabaseService::open(support.path().string());
    EXPECT_EQ(next->db().scalar("SELECT value FROM settings WHERE key = 'probe'").text(), "первая");
}

TEST_F(DatabaseServiceTest, DeletingTheLockFileLetsNoSecondProgramIn) {
    auto first = DatabaseService::open(support.path().string());
    fs::remove(dataFolder / "kavro.lock");
    try {
        DatabaseService::open(support.path().string());
        FAIL() << "a second program must be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Программа уже запущена на этом компьютере");
    }
    first.reset();
    EXPECT_NO_THROW(DatabaseService::open(support.path().string()));
}

class DatabaseServiceDamageTest : public DatabaseServiceTest {
protected:
    // A current file whose notes fill several pages, with an index on them.
    void writeShop() {
        writeCurrentDatabase(databaseFile, "первая");
        SqliteConnection db(databaseFile.string());
        db.exec("CREATE INDEX notes_text ON notes(text)");
        for (int i = 0; i < 200; ++i)
            db.execute("INSERT INTO notes (text) VALUES (?)", {std::string(100, 'a') + std::to_string(i)});
    }
    // Every write is refused with the sentence and leaves the file as it was.
    void expectNoWrites(DatabaseService& service) {
        const std::string sentence = service.writeRefusal();
        EXPECT_TRUE(sentence.starts_with("Файл базы данных повреждён: ")) << sentence;
        EXPECT_NE(sentence.find("восстановите резервную копию"), std::string::npos) << sentence;
        const std::string before = fileBytes(databaseFile);
        // In a transaction or not, and whatever way the statement takes: the sentence, never the
        // engine's read-only error, which would send the owner to the file's rights.
        const std::string insert = "INSERT INTO settings (key, value) VALUES ('x', 'y')";
        const std::function<void()> writes[] = {
            [&] { service.transaction([&] { service.db().execute(insert); }); },
            [&] { service.db().execute(insert); },
            [&] { service.db().exec(insert); },
            [&] { service.db().prepare(insert).step(); },
            [&] { service.db().exec("CREATE TABLE more (id INTEGER)"); },
        };
        for (const auto& write : writes) {
            try {
                write();
                ADD_FAILURE() << "a write must be refused";
            } catch (const FormatException& e) {
                EXPECT_EQ(e.what(), sentence);
            }
        }
        service.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_TRUE(fileBytes(databaseFile) == before) << "the damaged file was written to";
    }
};

TEST_F(DatabaseServiceDamageTest, ASmallDamagedFileIsOpenedForReadingOnly) {
    for (const char* damaged : {"notes", "notes_text"}) {
        SCOPED_TRACE(damaged);
        fs::remove_all(dataFolder);
        writeShop();
        test::scribbleRootPage(databaseFile, damaged);
        auto service = DatabaseService::open(support.path().string());
        EXPECT_TRUE(service->checkedAtOpen());
        expectNoWrites(*service);
    }
}

TEST_F(DatabaseServiceDamageTest, RestoringABackupIsTheWayOut) {
    writeShop();
    std::string backup;
    {
        auto sound = DatabaseService::open(support.path().string());
        backup = sound->backupSync();
    }
    test::scribbleRootPage(databaseFile, "notes");
    auto service = DatabaseService::open(support.path().string());
    ASSERT_FALSE(service->writeRefusal().empty());

    const RestoreReport report = service->restore(backup);
    EXPECT_EQ(service->writeRefusal(), "");
    // The damaged file is kept as it was, for whatever it still holds.
    EXPECT_FALSE(
        SqliteConnection(report.safetyCopy(), SqliteConnection::Mode::readOnly).scalar("PRAGMA quick_check").text() ==
        "ok");
    service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('снова')"); });
    EXPECT_EQ(notes(*service).back(), "снова");
}

TEST_F(DatabaseServiceDamageTest, TheLateCheckFindsDamageAndStopsWrites) {
    writeShop();
    auto service = DatabaseService::open(support.path().string());
    EXPECT_EQ(service->checkIntegrity(), "");
    EXPECT_EQ(service->writeRefusal(), "");

    service->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    test::scribbleRootPage(databaseFile, "notes");
    const int checked = service->replacedFile();
    const std::string sentence = service->checkIntegrity();
    ASSERT_FALSE(sentence.empty());
    // A verdict on a file replaced since the check began is dropped.
    service->refuseWrites(sentence, checked + 1);
    EXPECT_EQ(service->writeRefusal(), "");
    service->refuseWrites(sentence, checked);
    EXPECT_EQ(service->writeRefusal(), sentence);
    expectNoWrites(*service);
}

TEST_F(DatabaseServiceDamageTest, ACheckStoppedBeforeOrWhileItRunsGivesNoVerdict) {
    writeShop();
    {
        // Enough pages that the check takes a while to read them.
        SqliteConnection db(databaseFile.string());
        db.exec("CREATE TABLE bulk (blob BLOB)");
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO bulk SELECT randomblob(900) FROM n");
    }
    auto service = DatabaseService::open(support.path().string());
    service->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    test::scribbleRootPage(databaseFile, "notes");

    DatabaseService::CheckStop early;
    early.stop();
    EXPECT_EQ(service->checkIntegrity(early), std::nullopt);

    // Stopped while it reads: it ends at once, and the interruption is not taken for damage.
    DatabaseService::CheckStop during;
    std::optional<std::string> verdict;
    std::atomic<bool> finished{false};
    std::thread check([&] {
        verdict = service->checkIntegrity(during);
        finished = true;
    });
    while (!during.checking() && !finished) std::this_thread::yield();
    during.stop();
    check.join();
    EXPECT_EQ(verdict, std::nullopt);

    DatabaseService::CheckStop unused;
    const std::optional<std::string> whole = service->checkIntegrity(unused);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->starts_with("Файл базы данных повреждён: ")) << *whole;
    EXPECT_EQ(*whole, service->checkIntegrity());
}

// The hostile files of a data folder: one the program refuses or only reads, beside a log that
// holds commits. Opening and closing it must leave the file and its log as they were.
class DatabaseServiceRefusedFileTest : public DatabaseServiceDamageTest {
protected:
    // The file and its -wal; the -shm only indexes the log and is rebuilt by whoever opens the
    // file first, so it is only required to stay.
    std::vector<std::string> fileAndLog() {
        return {fileBytes(databaseFile), fileBytes(databaseFile.string() + "-wal")};
    }

    // A sound shop's file with the log of another shop's file beside it, as when a copy of the
    // file is put in place by hand while the old log is still there.
    // With `ofANewFile` the log is that of a file just made by some other program.
    void writeShopBesideAForeignLog(bool ofANewFile = false) {
        writeShop();
        SqliteConnection(databaseFile.string()).exec("PRAGMA journal_mode = WAL");
        const fs::path other = home.path() / "other" / "kavro.db";
        fs::create_directories(other.parent_path());
        if (ofANewFile) {
            // Its first page, in the log, says the file holds no version: migrated, the shop's
            // file would be written all over.
            test::commitIntoTheLog(other, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('чужая')");
            for (const char* suffix : {"-wal", "-shm"})
                fs::copy_file(other.string() + suffix, databaseFile.string() + suffix);
            return;
        }
        writeCurrentDatabase(other, "чужая");
        test::putForeignLogBeside(databaseFile, other, "INSERT INTO notes (text) VALUES ('чужая')");
    }

    // A shop's file with its index scribbled and commits of its own in its log.
    void writeDamagedShopWithCommitsInItsLog() {
        writeShop();
        SqliteConnection(databaseFile.string()).exec("PRAGMA journal_mode = WAL");
        test::scribbleRootPage(databaseFile, "notes_text");
        test::commitIntoTheLog(databaseFile, "INSERT INTO settings (key, value) VALUES ('after', 'в журнале')");
    }
};

TEST_F(DatabaseServiceRefusedFileTest, ARefusedOrDamagedFileIsClosedWithItsFileAndLogAsTheyWere) {
    const struct {
        const char* name;
        std::function<void()> write;
        std::string refusal;  // the start of the refusal; empty: opened for reading only
    } cases[] = {
        {"a sound file beside a foreign log", [&] { writeShopBesideAForeignLog(); },
         "Журнал «kavro.db-wal» рядом с файлом базы данных — от другого файла"},
        {"a sound file beside the log of a new file", [&] { writeShopBesideAForeignLog(true); },
         "Журнал «kavro.db-wal» рядом с файлом базы данных — от другого файла"},
        {"a damaged file with commits in its log", [&] { writeDamagedShopWithCommitsInItsLog(); }, ""},
        {"the same one schema version back",
         [&] {
             test::makeDatabaseAtVersion(databaseFile.string(), targetSchemaVersion - 1);
             SqliteConnection(databaseFile.string())
                 .exec(
                     "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                     "CREATE INDEX notes_text ON notes(text); PRAGMA journal_mode = WAL;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                     "INSERT INTO notes (text) SELECT printf('%0100d', i) FROM n");
             test::scribbleRootPage(databaseFile, "notes_text");
             test::commitIntoTheLog(databaseFile, "INSERT INTO settings (key, value) VALUES ('after', 'в журнале')");
         },
         "Файл базы данных повреждён: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataFolder);
        fs::remove_all(home.path() / "other");
        fs::create_directories(dataFolder);
        c.write();
        ASSERT_GT(fs::file_size(databaseFile.string() + "-wal"), 32u) << "the log holds commits";
        const std::vector<std::string> before = fileAndLog();
        try {
            auto service = DatabaseService::open(support.path().string());
            EXPECT_EQ(c.refusal, "") << "opened";
            EXPECT_TRUE(service->writeRefusal().starts_with("Файл базы данных повреждён: ")) << service->writeRefusal();
            EXPECT_EQ(service->db().scalar("SELECT value FROM settings WHERE key = 'after'").text(), "в журнале");
            // A reader of the screens reads through the log too; the program's connection closes last.
            EXPECT_EQ(service->openReader()->db().scalar("SELECT value FROM settings WHERE key = 'after'").text(),
                      "в журнале");
            service.reset();
        } catch (const std::exception& e) {
            EXPECT_NE(c.refusal, "") << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with(c.refusal)) << e.what();
            EXPECT_NE(std::string(e.what()).find("Файл оставлен без изменений"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fileAndLog() == before) << "the file or its log was written";
        EXPECT_TRUE(fs::exists(databaseFile.string() + "-shm"));
        EXPECT_EQ(entries(dataFolder),
                  (std::vector<std::string>{"kavro.db", "kavro.db-shm", "kavro.db-wal", "kavro.lock"}))
            << "no backup";
    }
}

TEST_F(DatabaseServiceRefusedFileTest, AForeignLogIsNamedWithWhereToSetItAside) {
    writeShopBesideAForeignLog();
    const std::vector<std::string> before = fileAndLog();
    try {
        DatabaseService::open(support.path().string());
        FAIL() << "the file with a foreign log must be refused";
    } catch (const FormatException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Журнал «kavro.db-wal» рядом с файлом базы данных — от другого файла: без него база исправна, а с "
                  "ним читается неверно. Файл оставлен без изменений: закройте программу, перенесите "
                  "«kavro.db-wal» и «kavro.db-shm» из папки «" +
                      dataFolder.string() + "» в другое место и запустите программу снова.");
    }
    EXPECT_TRUE(fileAndLog() == before);
    // Set aside as told, the file opens as the sound file it is.
    for (const char* suffix : {"-wal", "-shm"}) fs::rename(databaseFile.string() + suffix, home.path() / suffix);
    auto service = DatabaseService::open(support.path().string());
    EXPECT_EQ(service->writeRefusal(), "");
    EXPECT_EQ(notes(*service).size(), 201u);
    EXPECT_EQ(notes(*service).front(), "первая");
}

TEST_F(DatabaseServiceRefusedFileTest, ADamagedFilesOwnLogIsNotTakenForAForeignOne) {
    // Its file alone is damaged too: the damage is the file's, and the usual way out holds.
    writeDamagedShopWithCommitsInItsLog();
    auto service = DatabaseService::open(support.path().string());
    EXPECT_TRUE(service->writeRefusal().starts_with("Файл базы данных повреждён: ")) << service->writeRefusal();
}

TEST_F(DatabaseServiceRefusedFileTest, ASoundFileIsStillCopiedFromItsLogOnClosing) {
    writeShop();
    {
        auto service = DatabaseService::open(support.path().string());
        service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('последняя')"); });
        auto reader = service->openReader();
        ASSERT_GT(fs::file_size(databaseFile.string() + "-wal"), 32u);
    }
    EXPECT_FALSE(fs::exists(databaseFile.string() + "-wal"));
    SqliteConnection alone(databaseFile.string(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(alone.scalar("SELECT text FROM notes ORDER BY id DESC LIMIT 1").text(), "последняя");
}

TEST_F(DatabaseServiceRefusedFileTest, DamageFoundLateStopsTheLogBeingCopiedIntoTheFile) {
    writeShop();
    auto service = DatabaseService::open(support.path().string());
    service->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    test::scribbleRootPage(databaseFile, "notes_text");
    service->transaction([&] { service->db().execute("INSERT INTO settings (key, value) VALUES ('late', '1')"); });
    service->refuseWrites(service->checkIntegrity(), service->replacedFile());
    ASSERT_FALSE(service->writeRefusal().empty());
    const std::vector<std::string> before = fileAndLog();
    service.reset();
    EXPECT_TRUE(fileAndLog() == before) << "the damaged file took its log in";
}

TEST_F(DatabaseServiceRefusedFileTest, RestoringABackupOverADamagedFileWithCommitsInItsLogSetsItsLogAside) {
    writeShop();
    std::string backup;
    {
        auto sound = DatabaseService::open(support.path().string());
        backup = sound->backupSync();
    }
    test::scribbleRootPage(databaseFile, "notes_text");
    test::commitIntoTheLog(databaseFile, "INSERT INTO settings (key, value) VALUES ('after', 'в журнале')");
    auto service = DatabaseService::open(support.path().string());
    ASSERT_FALSE(service->writeRefusal().empty());

    const RestoreReport report = service->restore(backup);
    EXPECT_EQ(service->writeRefusal(), "");
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM settings WHERE key = 'after'").integer(), 0);
    service->transaction([&] { service->db().execute("INSERT INTO notes (text) VALUES ('снова')"); });
    EXPECT_EQ(notes(*service).back(), "снова");
    // The safety copy holds the damaged file with what its log held.
    SqliteConnection safety(report.safetyCopy(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(safety.scalar("SELECT value FROM settings WHERE key = 'after'").text(), "в журнале");
    EXPECT_NE(safety.scalar("PRAGMA quick_check").text(), "ok");
}

TEST_F(DatabaseServiceDamageTest, DamageIsToldInOneShortLineOfValidText) {
    // A scribbled table page: the check runs to many lines, the first of which only names the
    // database; the detail is the line that names the damage.
    writeShop();
    test::scribbleRootPage(databaseFile, "notes");
    const std::string damage = test::firstDamageLine(databaseFile);
    {
        auto service = DatabaseService::open(support.path().string());
        for (const std::string& sentence : {service->writeRefusal(), service->checkIntegrity()}) {
            EXPECT_EQ(sentence.find('\n'), std::string::npos) << sentence;
            EXPECT_LT(sentence.size(), 600u) << sentence;
            // "…" when the check says more.
            EXPECT_TRUE(sentence.starts_with("Файл базы данных повреждён: " + damage)) << sentence;
        }
    }
    // A scribbled schema: the engine's message quotes bytes that are no UTF-8.
    fs::remove_all(dataFolder);
    writeShop();
    test::scribbleSchemaText(databaseFile, "notes");
    try {
        DatabaseService::open(support.path().string());
        FAIL() << "a file whose schema does not read must be refused";
    } catch (const std::exception& e) {
        const std::string text = explainedErrorText(e);
        EXPECT_TRUE(text.starts_with("Файл базы данных повреждён")) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.find('\xff'), std::string::npos) << text;
    }
}

TEST_F(DatabaseServiceTest, LeftoversOfAnInterruptedRestoreAreRemovedAtTheNextStart) {
    writeCurrentDatabase(databaseFile, "n");
    const fs::path backups = dataFolder / "backups";
    fs::create_directories(backups);
    const auto write = [](const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; };
    const std::vector<std::string> leftovers = {
        ".unfinished-before-restore-2026-03-07-09-05-03.db.a1B2c3",
        ".unfinished-before-restore-2026-03-07-09-05-03.db.a1B2c3-journal",
        ".unfinished-before-v9-2026-03-07-09-05-04.db.Zz9yX8",
    };
    const std::vector<std::string> kept = {
        "before-restore-2026-03-07-09-05-03.db",
        "kavro-2026-03-01-10-00-00.db",
        "notes.txt",
        "kavro.db.tmp",
        "shop.db.copy-1",
        // The user's own copies, whatever they look like.
        "kavro.db.backup",
        "shop.db.copy01",
        "before-v9-2026-03-07-09-05-04.db.Zz9yX8",
    };
    for (const auto& name : leftovers) write(backups / name);
    for (const auto& name : kept) write(backups / name);
    const std::vector<std::string> besideDatabase = {".restore", ".restore-source", ".restore-source-journal",
                                                     ".restore-source-wal", ".restore-source-shm"};
    for (const auto& suffix : besideDatabase) write(databaseFile.string() + suffix);

    auto service = DatabaseService::open(support.path().string());

    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(backups), expected);
    for (const auto& suffix : besideDatabase) EXPECT_FALSE(fs::exists(databaseFile.string() + suffix)) << suffix;
    EXPECT_EQ(notes(*service), std::vector<std::string>{"n"});
}

class DatabaseServiceBackupTest : public DatabaseServiceTest {
protected:
    test::ScopedEnv tz{"TZ", "Europe/Moscow"};
};

TEST_F(DatabaseServiceBackupTest, BackupIsAPrivateCompleteCopyNamedByLocalTime) {
    writeCurrentDatabase(databaseFile, "n");
    auto service = DatabaseService::open(support.path().string());
    service->db().exec("PRAGMA wal_autocheckpoint = 0");
    service->db().execute("INSERT INTO notes (text) VALUES (?)", {"в журнале"});
    AppClock::FixedNow now(localInstant(2026, 3, 7, 9, 5, 3));

    const std::string path = service->backupSync();

    const fs::path expected = dataFolder / "backups" / "kavro-2026-03-07-09-05-03.db";
    EXPECT_EQ(path, expected.string());
    EXPECT_EQ(entries(dataFolder / "backups"), (std::vector<std::string>{"kavro-2026-03-07-09-05-03.db"}));
    EXPECT_EQ(modeOf(dataFolder / "backups"), fs::perms::owner_all);
    EXPECT_EQ(modeOf(expected), fs::perms::owner_read | fs::perms::owner_write);
    SqliteConnection copy(path, SqliteConnection::Mode::readOnly);
    EXPECT_EQ(copy.scalar("PRAGMA user_version").toInt(), 18);
    EXPECT_EQ(copy.scalar("SELECT group_concat(text, '|') FROM notes").text(), "n|в журнале");

    EXPECT_EQ(fs::path(service->backupSync("before-v7")).filename(), "before-v7-2026-03-07-09-05-03.db");
}

TEST_F(DatabaseServiceBackupTest, TakenNameAndOpenTransactionAreRefusedWithoutLeftovers) {
    writeCurrentDatabase(databaseFile, "n");
    auto service = DatabaseService::open(support.path().string());
    AppClock::FixedNow now(localInstant(2026, 3, 7, 9, 5, 3));
    const std::string first = service->backupSync();
    const std::string firstBytes = fileBytes(first);
    service->db().execute("INSERT INTO notes (text) VALUES (?)", {"позже"});

    try {
        service->backupSync();
        FAIL() << "a taken name must be refused";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "output file already exists");
    }
    EXPECT_THROW(service->transaction([&] { return service->backupSync("inside"); }), SqliteError);

    EXPECT_TRUE(fileBytes(first) == firstBytes) << "the first backup was changed";
    EXPECT_EQ(entries(dataFolder / "backups"), (std::vector<std::string>{"kavro-2026-03-07-09-05-03.db"}));
}

TEST_F(DatabaseServiceBackupTest, DataFolderWithAQuoteInItsPathBacksUp) {
    test::TempDir parent;
    const fs::path quoted = parent.path() / "O'Brien's Shop";
    writeCurrentDatabase(quoted / "Kavro" / "kavro.db", "n");
    auto service = DatabaseService::open(quoted.string());
    const std::string path = service->backupSync();
    EXPECT_EQ(fs::path(path).parent_path(), quoted / "Kavro" / "backups");
    SqliteConnection copy(path, SqliteConnection::Mode::readOnly);
    EXPECT_EQ(copy.scalar("SELECT text FROM notes").text(), "n");
}

// These need the real migrations 1 to 18.

TEST_F(DatabaseServiceTest, NewDatabaseGetsEveryMigrationTheDefaultsAndNoBackup) {
    auto service = DatabaseService::open(support.path().string());
    EXPECT_TRUE(fs::exists(databaseFile));
    EXPECT_EQ(service->schemaVersion(), 18);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM schema_migrations").toInt(), 18);
    EXPECT_EQ(service->db().scalar("SELECT COUNT(*) FROM settings WHERE key = 'shop_name'").toInt(), 1);
    const auto admin = service->db().queryOne("SELECT name, role, pin FROM employees");
    ASSERT_TRUE(admin);
    EXPECT_EQ((*admin)["name"].text(), "Администратор");
    EXPECT_TRUE(PinHasher::verify("9274", (*admin)["pin"].text()));
    EXPECT_TRUE(entries(dataFolder / "backups").empty());

    const std::string pin = (*admin)["pin"].text();
    service.reset();
    auto reopened = DatabaseService::open(support.path().string());
    EXPECT_EQ(reopened->db().scalar("SELECT COUNT(*) FROM employees").toInt(), 1);
    EXPECT_EQ(reopened->db().scalar("SELECT pin FROM employees").text(), pin);
    EXPECT_TRUE(entries(dataFolder / "backups").empty());
}

TEST_F(DatabaseServiceTest, UnversionedFileWithDataIsBackedUpBeforeItIsMigrated) {
    fs::create_directories(dataFolder);
    {
        SqliteConnection db(databaseFile.string());
        db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL DEFAULT '')");
        db.execute("INSERT INTO settings (key, value) VALUES ('shop_name', ?)", {"Ромашка"});
    }
    auto service = DatabaseService::open(support.path().string());
    EXPECT_EQ(service->schemaVersion(), 18);
    EXPECT_EQ(service->db().scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Ромашка");

    const auto backups = entries(dataFolder / "backups");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].starts_with("before-v0-")) << backups[0];
    SqliteConnection copy((dataFolder / "backups" / backups[0]).string(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(copy.scalar("PRAGMA user_version").toInt(), 0);
    EXPECT_EQ(copy.scalar("SELECT value FROM settings").text(), "Ромашка");
}

TEST_F(DatabaseServiceTest, OpeningTellsTheBackupAndEachMigrationOfAnUpgradeAndNothingElse) {
    struct Told {
        DatabaseService::UpgradeStep step;
        std::vector<std::string> backups;
    };
    std::vector<Told> told;
    const auto open = [&] {
        told.clear();
        return DatabaseService::open(support.path().string(), {}, [&](const DatabaseService::UpgradeStep& step) {
            told.push_back({step, entries(dataFolder / "backups")});
        });
    };

    // A new file is built, not upgraded; a current one is only opened.
    open().reset();
    EXPECT_TRUE(told.empty());
    open().reset();
    EXPECT_TRUE(told.empty());

    fs::remove_all(dataFolder);
    fs::create_directories(dataFolder);
    test::makeDatabaseAtVersion(databaseFile.string(), 12);
    EXPECT_EQ(open()->schemaVersion(), targetSchemaVersion);
    const int migrations = targetSchemaVersion - 12;
    ASSERT_EQ(told.size(), static_cast<std::size_t>(migrations + 1));
    // The backup is told before it is written, each migration once the backup is there.
    EXPECT_EQ(told[0].step.migration, 0);
    EXPECT_TRUE(told[0].backups.empty());
    for (int place = 1; place <= migrations; ++place) {
        EXPECT_EQ(told[place].step.migration, place);
        EXPECT_EQ(told[place].step.migrations, migrations);
        ASSERT_EQ(told[place].backups.size(), 1u);
        EXPECT_TRUE(told[place].backups[0].starts_with("before-v12-")) << told[place].backups[0];
    }
}

TEST_F(DatabaseServiceTest, UpgradingALargeFileHoldsLittleMemoryAndGivesItBackAfter) {
    fs::create_directories(dataFolder);
    {
        test::makeDatabaseAtVersion(databaseFile.string(), 14);
        SqliteConnection db(databaseFile.string());
        // About 20 MB of sale lines, which the backup copies and migration 15 reads and groups.
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
            "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty) "
            "SELECT 1, i % 7 + 1, printf('%.100c', 'x'), 100, 60, 1 FROM n");
    }
    ASSERT_GT(fs::file_size(databaseFile), 16u << 20);
    sqlite3_int64 before = 0;
    sqlite3_int64 peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);

    auto service = DatabaseService::open(support.path().string());

    sqlite3_int64 now = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0);
    ASSERT_EQ(service->schemaVersion(), targetSchemaVersion);
    // SQLite's default cache of 2 MB at most while it copies and sorts, not a file's worth.
    EXPECT_LT(peak - before, 8 << 20) << "peak " << (peak - before) / 1024 << " kB";
    int cached = 0;
    int highest = 0;
    sqlite3_db_status(service->db().handle(), SQLITE_DBSTATUS_CACHE_USED, &cached, &highest, 0);
    EXPECT_LT(cached, 1 << 20) << "cached " << cached / 1024 << " kB";
    // The cache a large catalogue's listings need comes once the file is open.
    EXPECT_EQ(service->db().scalar("PRAGMA cache_size").toInt(), -65536);
}

}  // namespace
}  // namespace kavro
