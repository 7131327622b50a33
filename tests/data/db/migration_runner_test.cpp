/*
 * Drives MigrationRunner with FakeMigration steps that append "up N" to a shared Log and a backup
 * callback that appends "backup N", so each test can assert the exact order of backups and
 * migration runs. The fixture opens one SQLite file in a temporary directory and hands that
 * connection to every runner it builds. Helpers then read user_version, foreign_keys and the
 * schema_migrations rows the runner wrote. The cases cover a fresh file, a file already current, a
 * newer file refused untouched, a failure mid-run followed by a resumed run, foreign-key handling,
 * a failing backup, fingerprint reports and duplicate versions; the last test checks the real
 * registry.
 */
#include "data/db/migration_runner.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migration_registry.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Log = std::vector<std::string>;

// A migration whose body is given by the test; it logs each run as "up N".
class FakeMigration final : public Migration {
public:
    // An empty body makes up() create table t<version>, so every run leaves a visible trace. The
    // log is held by reference and must outlive the migration.
    FakeMigration(int version, std::string fingerprint, Log& log, std::function<void(SqliteConnection&)> body = {})
        : version_(version), fingerprint_(std::move(fingerprint)), log_(log), body_(std::move(body)) {}

    int version() const override { return version_; }
    std::string name() const override { return "step_" + std::to_string(version_); }
    std::string fingerprint() const override { return fingerprint_; }
    // The log entry is written before the body runs, so a migration that throws still shows as "up
    // N"; the failure tests expect exactly that.
    void up(SqliteConnection& db) const override {
        log_.push_back("up " + std::to_string(version_));
        if (body_) {
            body_(db);
        } else {
            db.exec("CREATE TABLE t" + std::to_string(version_) + " (id INTEGER PRIMARY KEY)");
        }
    }

private:
    int version_;
    std::string fingerprint_;
    // Shared with the fixture, so all fakes of one test write into the same sequence.
    Log& log_;
    std::function<void(SqliteConnection&)> body_;
};

class MigrationRunnerTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("runner.db");
    // Members initialise in declaration order: dir creates the directory, path names a file in it,
    // and only then does db open it.
    SqliteConnection db{path};
    Log log;

    // Fake migrations 1..last, each with fingerprint "fp<N>"; `replace` swaps in special ones.
    MigrationList fakes(int last, std::function<std::unique_ptr<Migration>(int)> replace = {}) {
        MigrationList list;
        for (int v = last; v >= 1; --v) {  // deliberately out of order: the runner sorts
            // A null result from replace keeps the default fake for that version, so a test swaps
            // out only the steps it cares about.
            std::unique_ptr<Migration> special = replace ? replace(v) : nullptr;
            list.push_back(special ? std::move(special)
                                   : std::make_unique<FakeMigration>(v, "fp" + std::to_string(v), log));
        }
        return list;
    }

    // The callback receives the version the runner found before migrating, so "backup 0" means it
    // backed up a file at user_version 0.
    MigrationRunner runner(MigrationList list) {
        return MigrationRunner(
            db, [this](int found) { log.push_back("backup " + std::to_string(found)); }, std::move(list));
    }

    // value_or(-1) turns a missing or non-integer result into a value no real version can have.
    int userVersion() { return static_cast<int>(db.scalar("PRAGMA user_version").toInt().value_or(-1)); }
    int foreignKeys() { return static_cast<int>(db.scalar("PRAGMA foreign_keys").toInt().value_or(-1)); }
    std::vector<std::int64_t> appliedVersions() {
        std::vector<std::int64_t> versions;
        for (const auto& row : db.query("SELECT version FROM schema_migrations ORDER BY version")) {
            versions.push_back(*row["version"].toInt());
        }
        return versions;
    }
};

// Reads the whole file in binary mode, so the newer-file test can compare it byte for byte.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fakes are built as 3, 2, 1, yet pending() starts at 1, which shows the runner sorts them. An
// empty file has nothing to lose, so the expected log has no backup entry.
TEST_F(MigrationRunnerTest, NewEmptyFileRunsEveryMigrationInOrderWithoutBackup) {
    auto r = runner(fakes(3));
    EXPECT_EQ(r.supportedVersion(), 3);
    ASSERT_EQ(r.pending().size(), 3u);
    EXPECT_EQ(r.pending().front()->version(), 1);

    const MigrationReport report = r.run();

    EXPECT_EQ(log, (Log{"up 1", "up 2", "up 3"}));
    EXPECT_TRUE(report.fingerprintMismatches.empty());
    EXPECT_EQ(userVersion(), 3);
    const auto rows = db.query("SELECT version, name, fingerprint, applied_at FROM schema_migrations ORDER BY version");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["name"].text(), "step_2");
    EXPECT_EQ(rows[1]["fingerprint"].text(), "fp2");
    // datetime('now') yields "YYYY-MM-DD HH:MM:SS", which is 19 characters.
    EXPECT_EQ(rows[1]["applied_at"].text().size(), 19u);
    EXPECT_TRUE(r.pending().empty());
}

TEST_F(MigrationRunnerTest, FileAtSupportedVersionRunsNothing) {
    runner(fakes(3)).run();
    log.clear();

    auto again = runner(fakes(3));
    EXPECT_TRUE(again.pending().empty());
    again.run();
    EXPECT_TRUE(log.empty());  // neither migrations nor a backup
    EXPECT_EQ(userVersion(), 3);
}

TEST_F(MigrationRunnerTest, NewerFileIsRefusedAndLeftByteIdentical) {
    // Both statements run in one exec call; user_version 4 is one above the three fakes.
    db.exec("CREATE TABLE future (id INTEGER PRIMARY KEY); PRAGMA user_version = 4");
    const std::string before = fileBytes(path);

    auto r = runner(fakes(3));
    try {
        r.run();
        FAIL() << "a newer file must be refused";
    } catch (const SchemaTooNewException& e) {
        EXPECT_EQ(e.found(), 4);
        EXPECT_EQ(e.supported(), 3);
    }
    EXPECT_TRUE(log.empty());
    // The refusal comes before the runner creates its own bookkeeping table, which is why the file
    // stays byte-identical.
    EXPECT_FALSE(tableExists(db, "schema_migrations"));
    EXPECT_TRUE(fileBytes(path) == before) << "the file was changed";
}

TEST(SchemaTooNewExceptionTest, TextNamesBothVersions) {
    const SchemaTooNewException e(15, 14);
    EXPECT_STREQ(e.what(),
                 "База данных создана более новой версией программы (схема 15, поддерживается 14). "
                 "Обновите программу.");
}

// A file at version 0 that already holds tables has data worth keeping, so the backup runs before
// step 1.
TEST_F(MigrationRunnerTest, VersionZeroFileWithTablesIsBackedUpBeforeAnyChange) {
    db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)");
    runner(fakes(2)).run();
    EXPECT_EQ(log, (Log{"backup 0", "up 1", "up 2"}));
}

// One committed step plus foreign_keys ON sets up a state the failure must leave unchanged. The
// third step creates t3 and then fails.
TEST_F(MigrationRunnerTest, FailingMigrationLeavesLastCommittedVersionAndNextRunResumes) {
    runner(fakes(1)).run();
    db.exec("PRAGMA foreign_keys = ON");
    log.clear();

    auto failingThird = [this](int v) -> std::unique_ptr<Migration> {
        if (v != 3) return nullptr;
        return std::make_unique<FakeMigration>(3, "fp3", log, [](SqliteConnection& c) {
            c.exec("CREATE TABLE t3 (id INTEGER PRIMARY KEY)");
            c.exec("INSERT INTO missing_table VALUES (1)");
        });
    };
    try {
        runner(fakes(4, failingThird)).run();
        FAIL() << "the migration error must reach the caller";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "no such table: missing_table");
    }
    // Step 2 committed before step 3 failed, so the file stops at 2, and the rerun backs up at
    // "backup 2" and resumes with step 3.
    EXPECT_EQ(log, (Log{"backup 1", "up 2", "up 3"}));
    EXPECT_EQ(userVersion(), 2);
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(tableExists(db, "t2"));
    EXPECT_FALSE(tableExists(db, "t3"));  // rolled back with its migration
    EXPECT_EQ(foreignKeys(), 1);
    // No transaction is left open after the failure.
    EXPECT_TRUE(db.autocommit());

    log.clear();
    runner(fakes(4)).run();
    EXPECT_EQ(log, (Log{"backup 2", "up 3", "up 4"}));
    EXPECT_EQ(userVersion(), 4);
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(MigrationRunnerTest, ErrorAfterSqliteRolledBackByItselfIsNotHidden) {
    // OR ROLLBACK makes the engine end the transaction itself; a second ROLLBACK would fail with
    // "cannot rollback - no transaction is active" and hide the real error.
    auto conflicting = [this](int v) -> std::unique_ptr<Migration> {
        if (v != 2) return nullptr;
        return std::make_unique<FakeMigration>(2, "fp2", log, [](SqliteConnection& c) {
            c.exec("CREATE TABLE t2 (id INTEGER PRIMARY KEY)");
            c.exec("INSERT INTO t2 VALUES (1)");
            // Same id as the row above, so the UNIQUE check fails and OR ROLLBACK ends the
            // transaction inside SQLite.
            c.exec("INSERT OR ROLLBACK INTO t2 VALUES (1)");
        });
    };
    try {
        runner(fakes(2, conflicting)).run();
        FAIL() << "the conflict must reach the caller";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "UNIQUE constraint failed: t2.id");
    }
    // Only step 1 stays; step 2 and its table are gone.
    EXPECT_EQ(userVersion(), 1);
    EXPECT_FALSE(tableExists(db, "t2"));
}

TEST_F(MigrationRunnerTest, ForeignKeysAreOffWhileMigratingAndRestoredAfterwards) {
    // Both starting values are tried, so a runner that just set foreign_keys to 1 afterwards would
    // fail the first round.
    for (const int initially : {0, 1}) {
        test::TempDir own;
        SqliteConnection c(own.file("fk.db"));
        c.exec("PRAGMA foreign_keys = " + std::to_string(initially));
        std::vector<std::int64_t> seen;
        MigrationList list;
        for (int v = 1; v <= 2; ++v) {
            list.push_back(std::make_unique<FakeMigration>(v, "fp", log, [&seen](SqliteConnection& conn) {
                seen.push_back(conn.scalar("PRAGMA foreign_keys").toInt().value_or(-1));
            }));
        }
        // An empty callback is passed; on a fresh file no backup is expected, and these bodies
        // create nothing.
        MigrationRunner(c, {}, std::move(list)).run();
        EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 0})) << "initially " << initially;
        EXPECT_EQ(c.scalar("PRAGMA foreign_keys").toInt(), initially);
    }
}

// After one applied step the next run needs a backup. A throwing callback must stop everything
// before step 2, and foreign_keys must still read 1.
TEST_F(MigrationRunnerTest, FailingBackupStopsTheRunBeforeAnyMigration) {
    runner(fakes(1)).run();
    db.exec("PRAGMA foreign_keys = ON");
    log.clear();

    MigrationRunner r(
        db, [](int) { throw std::runtime_error("disk full"); }, fakes(3));
    EXPECT_THROW(
        {
            try {
                r.run();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "disk full");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(userVersion(), 1);
    EXPECT_EQ(foreignKeys(), 1);
}

// Version 2 is stored with an empty fingerprint; the next run changes 1 and 2 and adds 3. Only
// step 1 is reported, as "<version>. <name>", so a blank stored fingerprint is never counted as a
// mismatch.
TEST_F(MigrationRunnerTest, ChangedFingerprintsOfAppliedMigrationsAreReported) {
    auto withBlankSecond = [this](int v) -> std::unique_ptr<Migration> {
        if (v != 2) return nullptr;
        return std::make_unique<FakeMigration>(2, "", log);
    };
    runner(fakes(2, withBlankSecond)).run();

    // Migration 1 changed its content; 2 was stored without a fingerprint; 3 is new.
    auto changed = [this](int v) -> std::unique_ptr<Migration> {
        return v <= 2 ? std::make_unique<FakeMigration>(v, "changed", log) : nullptr;
    };
    const MigrationReport report = runner(fakes(3, changed)).run();
    EXPECT_EQ(report.fingerprintMismatches, (std::vector<std::string>{"1. step_1"}));
    EXPECT_EQ(userVersion(), 3);
}

// Duplicates are rejected while the runner is built, not at run(). An empty list gives
// supportedVersion 0.
TEST_F(MigrationRunnerTest, DuplicateVersionsAreAProgrammingError) {
    MigrationList list;
    list.push_back(std::make_unique<FakeMigration>(1, "a", log));
    list.push_back(std::make_unique<FakeMigration>(1, "b", log));
    EXPECT_THROW(MigrationRunner(db, {}, std::move(list)), std::invalid_argument);
    EXPECT_EQ(MigrationRunner(db, {}, MigrationList{}).supportedVersion(), 0);
}

// Registry entries must carry versions 1..N in order, and each fingerprint must be 16 lowercase
// hex digits. targetSchemaVersion must equal the last version.
TEST(MigrationRegistryTest, HoldsTheEighteenMigrationsInOrder) {
    const char* const names[] = {
        "baseline_1_3_0",
        "money_in_kopecks_and_foreign_keys",
        "audit_log",
        "document_lifecycle",
        "partial_returns",
        "batches_and_costing",
        "suppliers_and_payables",
        "expenses_and_price_history",
        "batch_history_survives_delete",
        "stores_and_warehouses",
        "tax_module_foundation",
        "discounts_and_split_payment",
        "customers_and_credit_sales",
        "warehouse_documents",
        "product_last_sold",
        "stock_journal_index",
        "product_changes",
        "product_changes_on_conflict",
    };
    const MigrationList registry = migrationRegistry();
    ASSERT_EQ(registry.size(), std::size(names));
    for (std::size_t i = 0; i < registry.size(); ++i) {
        EXPECT_EQ(registry[i]->version(), static_cast<int>(i + 1));
        EXPECT_EQ(registry[i]->name(), names[i]);
        const std::string fingerprint = registry[i]->fingerprint();
        EXPECT_EQ(fingerprint.size(), 16u) << names[i];
        EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos) << names[i];
    }
    EXPECT_EQ(targetSchemaVersion, registry.back()->version());
}

}  // namespace
}  // namespace kavro
