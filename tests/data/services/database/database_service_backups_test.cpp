/*
 * Tests of DatabaseService's backups: how they are named and listed, and how a restore checks,
 * copies, migrates and installs a chosen file or refuses it. Each test opens the service on a
 * fresh temporary support folder and names the shop "Текущая база", so a test can tell which
 * database is open afterwards. failureOf turns whatever a call throws into a kind and a message,
 * and expectUsable checks that the open database is the expected one and still takes writes. The
 * damaged_file helpers and the legacy fixtures build the broken, older or foreign files that are
 * restored. KavroRepositoryBackupsTest repeats two paths through the repository to check the audit
 * rows.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/damaged_file.h"
#include "data/services/database/database_service.h"
#include "support/open_files.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// Read and write for the owner and nothing else, the mode every backup file is expected to have.
constexpr fs::perms kOwnerOnlyFile = fs::perms::owner_read | fs::perms::owner_write;

// The mask keeps only the permission bits, so the comparisons ignore any other bits fs::status
// reports.
fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next line reads them.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Sets both the access and the modification time to `at`, in whole seconds. ASSERT_EQ in a helper
// returns only from the helper, not from the test.
void setModified(const fs::path& path, Instant at) {
    const timespec times[2] = {{at, 0}, {at, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string shopNameIn(const std::string& file) {
    // Read-only, so looking into a backup never changes it.
    SqliteConnection db(file, SqliteConnection::Mode::readOnly);
    return db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").text();
}

// What a failed call threw, told apart by kind.
struct Failure {
    // "none" when the call returned, and otherwise one of "format", "too new", "sqlite" or
    // "other".
    std::string kind;
    std::string message;
};

template <typename F>
Failure failureOf(F&& call) {
    // Handlers are tried from the top, so a specific kind must stay above std::exception; one
    // placed below it would never be reached. Anything not derived from std::exception is not
    // caught here.
    try {
        call();
    } catch (const FormatException& e) {
        return {"format", e.what()};
    } catch (const SchemaTooNewException& e) {
        return {"too new", e.what()};
    } catch (const SqliteError& e) {
        return {"sqlite", e.what()};
    } catch (const std::exception& e) {
        return {"other", e.what()};
    }
    return {"none", ""};
}

class DatabaseServiceBackupsTest : public ::testing::Test {
protected:
    // Fixes the time zone, so that local times, and the backup names built from them, are the same
    // on any machine.
    test::ScopedEnv tz_{"TZ", "Europe/Moscow"};
    test::TempDir support_;
    test::TempDir elsewhere_;  // backups brought from another computer
    // Held by pointer so that a test can close it and open the service again on the same folder.
    std::unique_ptr<DatabaseService> service_;

    void SetUp() override {
        // The database file ends up at support_/Kavro/kavro.db, the path databaseFile() gives.
        service_ = DatabaseService::open(support_.path().string());
        setShopName("Текущая база");
    }

    DatabaseService& service() { return *service_; }
    fs::path backups() const { return support_.path() / "Kavro" / "backups"; }
    fs::path databaseFile() const { return support_.path() / "Kavro" / "kavro.db"; }
    std::string outside(const std::string& name) const { return elsewhere_.file(name); }

    void setShopName(const std::string& name) {
        service().db().execute("UPDATE settings SET value = ? WHERE key = 'shop_name'", {name});
    }
    std::string shopName() {
        return service().db().scalar("SELECT value FROM settings WHERE key = 'shop_name'").text();
    }

    std::vector<std::string> backupNames() {
        std::vector<std::string> names;
        for (const BackupFile& file : service().listBackups()) names.push_back(file.name());
        return names;
    }

    // A copy of the current database as a backup made elsewhere, for the restore tests.
    std::string backupOfCurrent(const std::string& name, const std::string& shop) {
        // The shop name is set before the copy, so the copy carries it and the tests can tell the
        // copy from the current database.
        setShopName(shop);
        const std::string made = service().backupSync("export");
        const std::string target = outside(name);
        // Moving the copy out of the backups folder leaves listBackups as it was before.
        fs::rename(made, target);
        return target;
    }

    // The service holds an open connection to the expected database and can write to it.
    void expectUsable(const std::string& expectedShop) {
        EXPECT_EQ(shopName(), expectedShop);
        // 18 is the schema version every database the service opens is expected to reach.
        EXPECT_EQ(service().schemaVersion(), 18);
        // The upsert works whether or not an earlier call already left the probe row.
        service().transaction([&] {
            service().db().execute(
                "INSERT INTO settings (key, value) VALUES ('probe', '1') "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        });
        EXPECT_EQ(service().db().scalar("SELECT value FROM settings WHERE key = 'probe'").text(), "1");
    }
};

TEST_F(DatabaseServiceBackupsTest, ABackupIsNamedByLocalTimeAndReadableByTheOwnerOnly) {
    // With the clock fixed, the backup's name is fully known in advance.
    AppClock::FixedNow clock(localInstant(2026, 3, 7, 9, 5, 3));
    const std::string path = service().createBackup();

    EXPECT_EQ(path, (backups() / "kavro-2026-03-07-09-05-03.db").string());
    EXPECT_EQ(service().backupDirectory(), backups().string());
    EXPECT_EQ(modeOf(path), kOwnerOnlyFile);
    EXPECT_EQ(modeOf(backups()), fs::perms::owner_all);
    EXPECT_EQ(shopNameIn(path), "Текущая база");

    // The same name within the same second is the engine's refusal; the first backup stays.
    const Failure again = failureOf([&] { service().createBackup(); });
    EXPECT_EQ(again.kind, "sqlite");
    EXPECT_EQ(backupNames(), std::vector<std::string>{"kavro-2026-03-07-09-05-03.db"});
}

// notes.txt and kavro.db.tmp lack the .db ending, and old.db is a folder, so three of the six
// entries are listed. The folder and notes.txt get the newest time of all, so either would come
// first if it were listed.
TEST_F(DatabaseServiceBackupsTest, ListBackupsShowsOnlyDbFilesNewestFirst) {
    EXPECT_TRUE(service().listBackups().empty());
    EXPECT_FALSE(service().lastBackupAt().has_value());

    const Instant now = localInstant(2026, 3, 7, 9, 0);
    writeFile(backups() / "kavro-2026-03-01-10-00-00.db", "старая");
    writeFile(backups() / "before-v7-2026-03-05-10-00-00.db", "средняя копия");
    writeFile(backups() / "before-restore-2026-03-06-10-00-00.db", "новая");
    writeFile(backups() / "notes.txt", "не копия");
    writeFile(backups() / "kavro.db.tmp", "не копия");
    fs::create_directories(backups() / "old.db");
    setModified(backups() / "kavro-2026-03-01-10-00-00.db", now - 3000);
    setModified(backups() / "before-v7-2026-03-05-10-00-00.db", now - 2000);
    setModified(backups() / "before-restore-2026-03-06-10-00-00.db", now - 1000);
    setModified(backups() / "old.db", now);
    setModified(backups() / "notes.txt", now);

    const std::vector<BackupFile> files = service().listBackups();
    ASSERT_EQ(files.size(), 3u);
    // The size is counted in bytes: the five Cyrillic letters of "новая" take 10 bytes in UTF-8.
    EXPECT_EQ(files[0], BackupFile((backups() / "before-restore-2026-03-06-10-00-00.db").string(), now - 1000,
                                   static_cast<std::int64_t>(std::string("новая").size())));
    EXPECT_EQ(files[1].name(), "before-v7-2026-03-05-10-00-00.db");
    EXPECT_EQ(files[2].name(), "kavro-2026-03-01-10-00-00.db");
    // The last backup time is the modification time of the newest listed file.
    EXPECT_EQ(service().lastBackupAt(), now - 1000);
}

TEST_F(DatabaseServiceBackupsTest, RestoringAnOlderBackupMigratesItAndKeepsBothCopies) {
    AppClock::FixedNow clock(localInstant(2026, 3, 7, 9, 5, 3));
    const std::string backup = outside("shop-v9.db");
    // A file at schema version 9 whose shop is "Продукты у дома", as the checks below expect.
    test::makeDatabaseAtVersion(backup, 9);
    const std::string backupBytes = fileBytes(backup);

    const RestoreReport report = service().restore(backup);

    const std::string safety = (backups() / "before-restore-2026-03-07-09-05-03.db").string();
    // The report holds the safety copy's path, the version read from the backup and the version
    // after migration.
    EXPECT_EQ(report, RestoreReport(safety, 9, 18));
    EXPECT_EQ(shopNameIn(safety), "Текущая база");
    EXPECT_EQ(shopName(), "Продукты у дома");
    EXPECT_EQ(service().schemaVersion(), 18);
    // The restored file was upgraded like any older file: with its own copy taken first.
    std::vector<std::string> names = backupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"before-restore-2026-03-07-09-05-03.db", "before-v9-2026-03-07-09-05-03.db"}));
    for (const BackupFile& file : service().listBackups())
        EXPECT_EQ(modeOf(file.path()), kOwnerOnlyFile) << file.name();
    const std::string upgradeCopy = (backups() / "before-v9-2026-03-07-09-05-03.db").string();
    // The upgrade copy still reads version 9, so it was taken before the restored file was
    // migrated.
    EXPECT_EQ(SqliteConnection(upgradeCopy, SqliteConnection::Mode::readOnly).scalar("PRAGMA user_version").integer(),
              9);

    const auto log = service().db().query("SELECT source, source_version, safety_copy FROM restore_log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["source"].text(), backup);
    EXPECT_EQ(log[0]["source_version"].integer(), 9);
    EXPECT_EQ(log[0]["safety_copy"].text(), safety);
    EXPECT_EQ(fileBytes(backup), backupBytes) << "the backup itself is never changed";
    expectUsable("Продукты у дома");
}

TEST_F(DatabaseServiceBackupsTest, CopiesTakenBeforeARestoreOrAnUpgradeInTheSameSecondGetNamesOfTheirOwn) {
    AppClock::FixedNow clock(localInstant(2026, 3, 7, 9, 5, 3));
    const std::string backup = outside("shop-v9.db");
    test::makeDatabaseAtVersion(backup, 9);
    // The program starts on an older file, which is upgraded with a copy taken first.
    service_.reset();
    // The -wal and -shm go too, so the copied-in file is not read with the old database's log.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(databaseFile().string() + suffix);
    fs::copy_file(backup, databaseFile());
    // Opening the version-9 file upgrades it and takes the first before-v9 copy.
    service_ = DatabaseService::open(support_.path().string());
    setShopName("Текущая база");

    // Restored twice in that second: each restore and each upgrade of the restored file keeps its copy.
    const RestoreReport first = service().restore(backup);
    setShopName("После первого восстановления");
    // In one second there are five copies: the upgrade at start, then each restore's own safety
    // copy and its upgrade copy. The upgrade copies get no suffix, then -2 and -3; the safety
    // copies get no suffix, then -2.
    const RestoreReport second = service().restore(backup);

    const std::string stamp = "2026-03-07-09-05-03";
    EXPECT_EQ(first.safetyCopy(), (backups() / ("before-restore-" + stamp + ".db")).string());
    EXPECT_EQ(second.safetyCopy(), (backups() / ("before-restore-" + stamp + "-2.db")).string());
    EXPECT_EQ(shopNameIn(first.safetyCopy()), "Текущая база");
    EXPECT_EQ(shopNameIn(second.safetyCopy()), "После первого восстановления");
    std::vector<std::string> names = backupNames();
    std::sort(names.begin(), names.end());
    // Sorted, "-2.db" comes before ".db" because '-' is a lower byte than '.'.
    EXPECT_EQ(names, (std::vector<std::string>{"before-restore-" + stamp + "-2.db", "before-restore-" + stamp + ".db",
                                               "before-v9-" + stamp + "-2.db", "before-v9-" + stamp + "-3.db",
                                               "before-v9-" + stamp + ".db"}));
    for (const char* name : {"before-v9-2026-03-07-09-05-03-2.db", "before-v9-2026-03-07-09-05-03-3.db"}) {
        EXPECT_EQ(SqliteConnection((backups() / name).string(), SqliteConnection::Mode::readOnly)
                      .scalar("PRAGMA user_version")
                      .integer(),
                  9)
            << name;
    }
    expectUsable("Продукты у дома");
    // A backup the user asks for is still refused a name taken, as before.
    service().createBackup();
    // The suffix is given only to copies taken before a restore or an upgrade; a second user
    // backup in the same second still fails.
    EXPECT_EQ(failureOf([&] { service().createBackup(); }).kind, "sqlite");
}

TEST_F(DatabaseServiceBackupsTest, EveryRefusalLeavesTheDatabaseAsItWas) {
    const std::string textFile = outside("notes.db");
    writeFile(textFile, "Это просто текст, а не база данных.\n");

    const std::string tooNew = outside("newer.db");
    // Version 19 is one above the 18 the program knows.
    SqliteConnection(tooNew).exec("CREATE TABLE t (x); PRAGMA user_version = 19;");

    // A database whose header claims seven free pages it does not have: it opens, but the check fails.
    const std::string damaged = outside("damaged.db");
    {
        SqliteConnection db(damaged);
        db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); PRAGMA user_version = 9;");
        for (int i = 0; i < 50; ++i) db.execute("INSERT INTO t (v) VALUES (?)", {std::string(300, 'x')});
    }
    std::string bytes = fileBytes(damaged);
    // Offset 36 is the header's four-byte, big-endian field; these bytes set it to 7.
    bytes.replace(36, 4, std::string("\0\0\0\7", 4));  // header field: number of free pages
    writeFile(damaged, bytes);

    // Files that open as SQLite databases but are not this program's at the version they claim.
    const auto spoiled = [&](const std::string& name, int version, const std::string& spoil) {
        // The file is built at the given version and then spoiled through a connection that closes
        // at the end of the statement.
        const std::string path = outside(name);
        test::makeDatabaseAtVersion(path, version);
        SqliteConnection(path).exec(spoil);
        return path;
    };
    const std::string empty = outside("empty.db");
    writeFile(empty, "");
    const std::string foreign = outside("contacts.db");
    SqliteConnection(foreign).exec("CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT)");
    const std::string noSales = spoiled("no-sales.db", 17, "DROP TABLE sales");
    const std::string noMigrations = spoiled("no-migrations.db", 7, "DROP TABLE schema_migrations");
    const std::string negative = spoiled("negative.db", 17, "PRAGMA user_version = -1");
    const std::string newerRecord =
        spoiled("newer-record.db", 17, "INSERT INTO schema_migrations (version, name) VALUES (19, 'later')");
    // An index that no longer matches its table: the quick check passes, the full one does not.
    const std::string badIndex = spoiled("bad-index.db", 17,
                                         "CREATE TABLE extra (a, b); CREATE INDEX extra_a ON extra(a);"
                                         "INSERT INTO extra VALUES (1, 2), (3, 4);"
                                         "PRAGMA writable_schema = ON;"
                                         "UPDATE sqlite_master SET sql = 'CREATE INDEX extra_a ON extra(b)' "
                                         "WHERE name = 'extra_a';");

    const std::string notOurs = "Это не файл резервной копии Kavro";
    const struct {
        std::string path;
        std::string kind;
        std::string message;
    } cases[] = {
        {outside("missing.db"), "format", "Файл резервной копии не найден"},
        {textFile, "format", "Это не файл резервной копии: file is not a database"},
        {tooNew, "too new", SchemaTooNewException(19, 18).what()},
        {damaged, "format", "Резервная копия повреждена: "},
        {badIndex, "format", "Резервная копия повреждена: "},
        {empty, "format", notOurs},
        {foreign, "format", notOurs},
        {noSales, "format", notOurs},
        {noMigrations, "format", notOurs},
        {negative, "format", notOurs},
        {newerRecord, "too new", SchemaTooNewException(19, 18).what()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = fileBytes(c.path);
        // Each case checks three things after the refusal: no safety copy was taken, the chosen
        // file's bytes are unchanged, and the current database is still open and writable.
        const Failure failure = failureOf([&] { service().restore(c.path); });
        EXPECT_EQ(failure.kind, c.kind);
        // For damage only the Russian prefix is fixed, since the rest is the engine's own words.
        // rfind with a start of 0 matches only at the start, and the size check makes sure some
        // detail follows the prefix.
        if (c.path == damaged || c.path == badIndex) {
            EXPECT_EQ(failure.message.rfind(c.message, 0), 0u) << failure.message;
            EXPECT_GT(failure.message.size(), c.message.size());
        } else {
            EXPECT_EQ(failure.message, c.message);
        }
        EXPECT_TRUE(service().listBackups().empty()) << "no safety copy before the backup is checked";
        EXPECT_EQ(fileBytes(c.path), before);
        expectUsable("Текущая база");
    }
}

TEST_F(DatabaseServiceBackupsTest, ADamagedBackupIsToldByTheLineThatNamesItsDamage) {
    const std::string backup = backupOfCurrent("damaged.db", "Из копии");
    setShopName("Текущая база");
    test::scribbleRootPage(backup, "settings");
    // The expected line is read from the same damaged file before the restore, so it names exactly
    // that damage.
    const std::string damage = test::firstDamageLine(backup);

    const Failure failure = failureOf([&] { service().restore(backup); });

    EXPECT_EQ(failure.kind, "format");
    EXPECT_EQ(failure.message, "Резервная копия повреждена: " + damage);
    expectUsable("Текущая база");
}

TEST_F(DatabaseServiceBackupsTest, TheLogsThreadLetsGoOfTheFileARestoreReplacesAndCopiesTheRestoredOnesLog) {
    const std::string backup = backupOfCurrent("copy.db", "Из копии");
    setShopName("Текущая база");
    service().db().exec("CREATE TABLE pages (text TEXT)");
    // Writes enough in one transaction for the service's background thread to checkpoint; the
    // ASSERT below confirms that it did.
    const auto commitPages = [&](int pages) {
        const std::string text(3000, 'x');
        service().transaction([&] {
            for (int i = 0; i < pages; ++i) service().db().execute("INSERT INTO pages (text) VALUES (?)", {text});
        });
    };
    // Polls every 5 ms for up to 30 s and then returns either way; the check after it decides the
    // outcome.
    const auto waitForCheckpoints = [&](int count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (service().backgroundCheckpoints() < count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    commitPages(1100);
    waitForCheckpoints(1);
    ASSERT_EQ(service().backgroundCheckpoints(), 1);

    service().restore(backup);
    // An empty list means nothing still holds open a file that the restore removed.
    EXPECT_EQ(test::deletedFilesHeldOpen(databaseFile().parent_path()), std::vector<std::string>());
    EXPECT_EQ(shopName(), "Из копии");
    // The backup was taken before the pages table was made, so the restored file has no such table
    // yet.
    service().db().exec("CREATE TABLE pages (text TEXT)");
    commitPages(1100);
    // A second checkpoint shows that the background thread now works on the restored file.
    waitForCheckpoints(2);
    EXPECT_EQ(service().backgroundCheckpoints(), 2);
    EXPECT_EQ(test::deletedFilesHeldOpen(databaseFile().parent_path()), std::vector<std::string>());
    expectUsable("Из копии");
}

TEST_F(DatabaseServiceBackupsTest, ABackupWithItsLogBesideItIsRestoredWithWhatTheLogHolds) {
    const auto dataFolderFiles = [this] {
        std::vector<std::string> names;
        // Only regular files are listed, sorted, so the comparison ignores order and folders.
        for (const auto& entry : fs::directory_iterator(databaseFile().parent_path())) {
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = dataFolderFiles();
    // What a copy of a running shop looks like: the last changes are still in its -wal. The
    // second one is of a newer program, and refused.
    const struct {
        const char* name;
        const char* change;
        bool restores;
    } cases[] = {
        {"newer.db", "PRAGMA user_version = 99", false},
        {"copied.db", "UPDATE settings SET value = 'Из журнала' WHERE key = 'shop_name'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string backup = backupOfCurrent(std::string("source-") + c.name, "Из файла");
        const std::string copied = outside(c.name);
        {
            // While this connection is open with checkpoints off, the change lives only in the
            // -wal, and both files are copied before it closes.
            SqliteConnection db(backup);
            db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
            db.exec(c.change);
            fs::copy_file(backup, copied);
            fs::copy_file(backup + "-wal", copied + "-wal");
        }
        // A non-empty log shows that the change really sits in it.
        ASSERT_GT(fs::file_size(copied + "-wal"), 0u);
        const std::string logBytes = fileBytes(copied + "-wal");
        setShopName("Текущая база");

        // The newer file is refused as too new even though its main file says 18. That shows the
        // log is read during the check.
        EXPECT_EQ(failureOf([&] { service().restore(copied); }).kind, c.restores ? "none" : "too new");

        EXPECT_EQ(fileBytes(copied + "-wal"), logBytes) << "the chosen file's log is left as it was";
        // The copy checked and installed goes, with whatever SQLite wrote beside it.
        EXPECT_EQ(dataFolderFiles(), before);
    }
    // Only copied.db was restored, so its logged name is the shop's name now.
    EXPECT_EQ(shopName(), "Из журнала");
    expectUsable("Из журнала");
}

TEST_F(DatabaseServiceBackupsTest, ACopyTheMigrationsCannotReadIsRefusedInRussianFirst) {
    Instant now = localInstant(2026, 3, 7, 9, 5, 3);
    // The clock reads `now` through the lambda, so changing the variable moves the clock.
    AppClock::FixedNow clock([&] { return now; });
    // Files of a release before versioning whose tables lack what the migrations read.
    const struct {
        const char* name;
        const char* spoil;
    } cases[] = {
        {"no-version.db", "DROP TABLE schema_migrations; CREATE TABLE schema_migrations (name TEXT);"},
        {"no-barcode.db", "DROP INDEX IF EXISTS idx_products_barcode; ALTER TABLE products DROP COLUMN barcode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now += 10;  // a safety copy of its own
        const std::string path = outside(c.name);
        // Version 0 stands for a release before versioning, which the spoil then breaks.
        test::makeDatabaseAtVersion(path, 0);
        SqliteConnection(path).exec(c.spoil);
        const Failure failure = failureOf([&] { service().restore(path); });
        EXPECT_EQ(failure.kind, "format");
        // Only the prefix is fixed; what follows it comes from the migration that failed.
        EXPECT_TRUE(failure.message.starts_with("Резервную копию не удалось открыть: ")) << failure.message;
        expectUsable("Текущая база");
    }
}

TEST_F(DatabaseServiceBackupsTest, ACopyThatCannotBeWrittenLeavesThePreviousDatabaseOpen) {
    Instant now = localInstant(2026, 3, 7, 9, 5, 3);
    AppClock::FixedNow clock([&] { return now; });
    const std::string backup = backupOfCurrent("copy.db", "Из копии");
    setShopName("Текущая база");

    // The copy goes to a temporary name beside the database first; a folder there blocks it.
    const fs::path blocker = databaseFile().string() + ".restore";
    // A folder with something in it sits at the temporary path, so the copy cannot be written
    // there.
    fs::create_directories(blocker / "inside");
    const Failure failure = failureOf([&] { service().restore(backup); });
    EXPECT_EQ(failure.kind, "format");
    EXPECT_EQ(failure.message.rfind("Не удалось восстановить копию: ", 0), 0u) << failure.message;
    expectUsable("Текущая база");
    // The safety copy is taken before the write fails, and it stays.
    EXPECT_EQ(backupNames(), std::vector<std::string>{"before-restore-2026-03-07-09-05-03.db"});

    fs::remove_all(blocker);
    now += 1;
    EXPECT_EQ(service().restore(backup).backupVersion(), 18);
    EXPECT_EQ(shopName(), "Из копии");
    // Once the folder is gone, the restore succeeds and leaves nothing at the temporary path.
    EXPECT_FALSE(fs::exists(blocker));
}

TEST_F(DatabaseServiceBackupsTest, ARestoredFileThatFailsToStartIsReplacedByTheSafetyCopy) {
    const std::string backup = backupOfCurrent("locked.db", "Из копии");
    {
        // Opening this copy fails in the seed, which has a key to put back and may not.
        SqliteConnection db(backup);
        // With receipt_footer deleted, opening the copy has a row to insert, and the trigger
        // aborts that insert with the words the failure message quotes.
        db.exec(
            "DELETE FROM settings WHERE key = 'receipt_footer';"
            "CREATE TRIGGER settings_locked BEFORE INSERT ON settings "
            "BEGIN SELECT RAISE(ABORT, 'настройки заперты'); END;");
    }
    setShopName("Текущая база");

    const Failure failure = failureOf([&] { service().restore(backup); });
    EXPECT_EQ(failure.kind, "format");
    EXPECT_EQ(failure.message,
              "Резервную копию не удалось открыть: настройки заперты. Текущая база оставлена без изменений.");
    expectUsable("Текущая база");
    // Neither the trigger nor restore_log is in the open file, so the current database is back,
    // not the restored one.
    EXPECT_TRUE(service().db().scalar("SELECT name FROM sqlite_master WHERE name = 'settings_locked'").isNull());
    EXPECT_TRUE(service().db().scalar("SELECT name FROM sqlite_master WHERE name = 'restore_log'").isNull());
    EXPECT_EQ(service().listBackups().size(), 1u) << "the safety copy stays";
}

class KavroRepositoryBackupsTest : public DatabaseServiceBackupsTest {
protected:
    void SetUp() override {
        DatabaseServiceBackupsTest::SetUp();
        // The repository works on the same service, so its audit rows are read through
        // service().db().
        repo_ = std::make_unique<KavroRepository>(service());
    }
    std::unique_ptr<KavroRepository> repo_;
};

TEST_F(KavroRepositoryBackupsTest, CreatingABackupIsAudited) {
    const std::string path = repo_->backups().createBackup();
    // The new database has no earlier audit rows, so the only row is the one the backup wrote.
    const auto row = service().db().queryOne("SELECT action, entity, old_value, new_value FROM audit_log");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)["action"].text(), "backup.created");
    EXPECT_EQ((*row)["entity"].text(), "backup");
    EXPECT_EQ((*row)["old_value"].text(), "");
    EXPECT_EQ((*row)["new_value"].text(), path);
    EXPECT_EQ(repo_->backups().listBackups(), service().listBackups());
    EXPECT_EQ(repo_->backups().lastBackupAt(), service().lastBackupAt());
}

TEST_F(KavroRepositoryBackupsTest, TheRestoredDatabaseEndsWithItsRestoreRow) {
    const std::string backup = outside("shop-v9.db");
    test::makeDatabaseAtVersion(backup, 9);
    repo_->audit().setActor(1, "Администратор");
    repo_->audit().record("login", "employee", {.entityId = 1});  // goes with the replaced file

    const RestoreReport report = repo_->backups().restoreBackup(backup);

    const auto rows = service().db().query("SELECT * FROM audit_log ORDER BY id DESC");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]["action"].text(), "backup.restored");
    EXPECT_EQ(rows[0]["entity"].text(), "backup");
    EXPECT_EQ(rows[0]["new_value"].text(), backup);
    // The reason names the safety copy, so the replaced database can be found from the restored
    // one's audit log.
    EXPECT_EQ(rows[0]["reason"].text(), "Копия текущей базы: " + report.safetyCopy());
    EXPECT_EQ(rows[0]["employee_name"].text(), "Администратор");
    // No login row: the rows written before the restore left with the replaced file.
    EXPECT_EQ(service().db().scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'login'").integer(), 0);
    EXPECT_EQ(repo_->settings().getSettings().at("shop_name"), "Продукты у дома");
}

}  // namespace
}  // namespace kavro
