#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/db/migration_registry.h"

namespace kavro {

class SqliteConnection;

// The schema version this program builds: the highest version in the registry.
inline constexpr int targetSchemaVersion = 18;

// What a run found besides the upgrade itself.
struct MigrationReport {
    // Applied migrations whose stored fingerprint differs from their current content, each as
    // its version, ". " and its name.
    std::vector<std::string> fingerprintMismatches;
};

// Brings one database file up to the newest registered version, one migration per transaction.
class MigrationRunner {
public:
    // Called with the version found before a database that holds data is upgraded.
    using BackupFunction = std::function<void(int foundVersion)>;
    // Told before each pending migration runs: its place among them (from 1) and their number.
    using StepListener = std::function<void(const Migration& migration, int place, int count)>;

    MigrationRunner(SqliteConnection& db, BackupFunction backup, MigrationList migrations = migrationRegistry());

    // The highest registered version, 0 without migrations.
    int supportedVersion() const;
    // "PRAGMA user_version", 0 when it yields nothing.
    int schemaVersion() const;
    // The registered migrations above schemaVersion, ascending.
    std::vector<const Migration*> pending() const;

    // Whether run() would back the file up first: it holds data and has migrations pending. For
    // a caller that takes the backup itself, before it writes anything to the file.
    bool backupDue() const;
    // Refuses a newer file with SchemaTooNewException; otherwise applies every pending migration.
    // A failing migration is rolled back and its error passes on; the ones before it stay applied.
    MigrationReport run();
    void onEachMigration(StepListener listener) { stepListener_ = std::move(listener); }

private:
    bool holdsData(int foundVersion) const;
    void apply(const Migration& migration);
    MigrationReport compareFingerprints() const;

    SqliteConnection& db_;
    BackupFunction backup_;
    StepListener stepListener_;
    MigrationList migrations_;
};

}  // namespace kavro
