/*
 * Upgrades one SQLite file step by step. The constructor fixes the migration order. run() compares
 * the file's user_version with the registry, backs up a file that holds data, and applies each
 * pending migration in its own transaction. It then checks stored fingerprints against current
 * ones. user_version and the schema_migrations row move together inside each transaction, so a
 * failure leaves the file at the last migration that committed. Foreign keys are off around the
 * whole batch and restored afterwards, on failure too.
 */
#include "data/db/migration_runner.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/db/file_lineage.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

MigrationRunner::MigrationRunner(SqliteConnection& db, BackupFunction backup, MigrationList migrations)
    : db_(db), backup_(std::move(backup)), migrations_(std::move(migrations)) {
    // Checked first because the sort and every later method dereference each entry.
    for (const auto& migration : migrations_) {
        if (!migration) throw std::invalid_argument("MigrationRunner: null migration");
    }
    std::stable_sort(migrations_.begin(), migrations_.end(),
                     [](const auto& a, const auto& b) { return a->version() < b->version(); });
    // After sorting, equal versions sit side by side, so comparing neighbours finds every
    // duplicate: 1, 2, 2 throws "version 2 registered twice".
    for (std::size_t i = 1; i < migrations_.size(); ++i) {
        if (migrations_[i]->version() == migrations_[i - 1]->version()) {
            throw std::invalid_argument("MigrationRunner: version " + std::to_string(migrations_[i]->version()) +
                                        " registered twice");
        }
    }
}

int MigrationRunner::supportedVersion() const { return migrations_.empty() ? 0 : migrations_.back()->version(); }

int MigrationRunner::schemaVersion() const {
    const auto version = db_.scalar("PRAGMA user_version").toInt();
    return version ? static_cast<int>(*version) : 0;
}

// With versions 1 to 18 registered and a file at 16, this yields 17 and 18; a new file at 0 gets
// all of them.
std::vector<const Migration*> MigrationRunner::pending() const {
    const int current = schemaVersion();
    std::vector<const Migration*> result;
    for (const auto& migration : migrations_) {
        if (migration->version() > current) result.push_back(migration.get());
    }
    return result;
}

bool MigrationRunner::backupDue() const { return !pending().empty() && holdsData(schemaVersion()); }

MigrationReport MigrationRunner::run() {
    const int found = schemaVersion();
    const int supported = supportedVersion();
    if (found > supported) throw SchemaTooNewException(found, supported);

    // Decided before the bookkeeping table exists, so a new empty file holds no data.
    const bool hasData = holdsData(found);
    db_.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        "version INTEGER PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "fingerprint TEXT NOT NULL DEFAULT '', "
        "applied_at TEXT NOT NULL DEFAULT (datetime('now')))");

    const std::vector<const Migration*> todo = pending();
    if (!todo.empty()) {
        // Table rebuilds must neither trip nor cascade foreign keys. The pragma is a no-op inside
        // a transaction, so it is switched here, around all of them.
        const bool switchedOff = db_.scalar("PRAGMA foreign_keys").toInt().value_or(0) == 1;
        // Only a connection that had foreign keys on gets them switched back, on success and on
        // failure alike.
        if (switchedOff) db_.exec("PRAGMA foreign_keys = OFF");
        try {
            // The backup comes after foreign keys are off but before the first migration writes,
            // and it receives the version found on entry.
            if (hasData && backup_) backup_(found);
            int place = 0;
            for (const Migration* migration : todo) {
                // The listener hears of a migration before it runs, so a failing one has already
                // been announced: a failure at place 2 of 3 means one migration stays committed.
                if (stepListener_) stepListener_(*migration, ++place, static_cast<int>(todo.size()));
                apply(*migration);
            }
        } catch (...) {
            if (switchedOff) {
                try {
                    db_.exec("PRAGMA foreign_keys = ON");
                } catch (...) {
                    // The migration's error is the one worth reporting.
                }
            }
            throw;
        }
        if (switchedOff) db_.exec("PRAGMA foreign_keys = ON");
    }
    // Runs even with nothing pending, so an up-to-date file also reports migrations whose content
    // changed after they were applied.
    return compareFingerprints();
}

bool MigrationRunner::holdsData(int foundVersion) const {
    // Version 0 covers both a brand-new file and an unversioned older one; only a table beyond
    // SQLite's own tells them apart.
    if (foundVersion >= 1) return true;
    // The file's lineage is its own bookkeeping, which a new file gets before its first migration.
    const auto tables = db_.scalar(
        "SELECT COUNT(*) AS count FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> ?",
        {FileLineage::kTable});
    return tables.toInt().value_or(0) > 0;
}

void MigrationRunner::apply(const Migration& migration) {
    db_.begin();
    try {
        migration.up(db_);
        db_.execute(
            "INSERT INTO schema_migrations (version, name, fingerprint, applied_at) "
            "VALUES (?, ?, ?, datetime('now'))",
            {migration.version(), migration.name(), migration.fingerprint()});
        // Set inside the transaction so it rolls back with the migration's changes, keeping
        // user_version and the schema_migrations rows in step.
        db_.exec("PRAGMA user_version = " + std::to_string(migration.version()));
        db_.commit();
    } catch (...) {
        // SQLite may already have rolled back by itself (a full disk, an OR ROLLBACK conflict);
        // a ROLLBACK then would fail and hide the real error.
        if (!db_.autocommit()) db_.exec("ROLLBACK");
        throw;
    }
}

MigrationReport MigrationRunner::compareFingerprints() const {
    std::map<std::int64_t, std::string> stored;
    for (const auto& row : db_.query("SELECT version, fingerprint FROM schema_migrations")) {
        if (const auto version = row["version"].toInt()) stored[*version] = row["fingerprint"].text();
    }
    MigrationReport report;
    for (const auto& migration : migrations_) {
        const auto it = stored.find(migration->version());
        // Versions absent from the table and rows with an empty fingerprint, such as rows that
        // took the column's default, are not judged.
        if (it == stored.end() || it->second.empty()) continue;
        if (it->second != migration->fingerprint()) {
            report.fingerprintMismatches.push_back(std::to_string(migration->version()) + ". " + migration->name());
        }
    }
    return report;
}

}  // namespace kavro
