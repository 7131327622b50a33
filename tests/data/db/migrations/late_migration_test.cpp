/*
 * Gives each migration test its own throw-away SQLite file at a chosen schema version, then lets
 * it rerun one migration and inspect the result. openAt closes any earlier connection, opens a new
 * file in dir_ and migrates it through upgradeTo. Every other helper works through db_, so openAt
 * must be called first. runAgain finds the migration by version in the registry and applies it
 * inside its own transaction, rolling back if it throws.
 */
#include "data/db/migrations/late_migration_test.h"

#include <stdexcept>

#include "data/db/migration_registry.h"
#include "data/db/migrations/legacy_fixtures.h"

namespace kavro::test {

SqliteConnection& LateMigrationTest::openAt(int version) {
    // Each call starts a file of its own, so one test can try several starting points.
    db_.reset();
    // files_ is incremented before use, so the names run kavro-1.db, kavro-2.db and so on.
    // db_.reset() on the line before closes the previous connection before the new one opens.
    db_ = std::make_unique<SqliteConnection>(dir_.file("kavro-" + std::to_string(++files_) + ".db"));
    // Throw-away files: no need to wait for the disk at every commit.
    db_->exec("PRAGMA synchronous = OFF");
    migrateTo(version);
    return *db_;
}

void LateMigrationTest::migrateTo(int version) { upgradeTo(*db_, version); }

// Only the first registered migration with a matching version runs. Other migrations, and the
// file's version, are not touched here.
void LateMigrationTest::runAgain(int version) {
    for (const auto& migration : migrationRegistry()) {
        if (migration->version() != version) continue;
        db_->exec("BEGIN IMMEDIATE");
        try {
            migration->up(*db_);
            db_->exec("COMMIT");
        } catch (...) {
            // If the failure has already ended the transaction, the connection is back in
            // autocommit and a ROLLBACK would fail on its own. Checking first keeps the original
            // exception as the one rethrown.
            if (!db_->autocommit()) db_->exec("ROLLBACK");
            throw;
        }
        return;
    }
    // Reached only when the registry has no migration of this version.
    throw std::invalid_argument("no migration of version " + std::to_string(version));
}

std::vector<SqlRow> LateMigrationTest::rows(const std::string& sql, const std::vector<SqlValue>& params) {
    return db_->query(sql, params);
}

std::int64_t LateMigrationTest::count(const std::string& sql, const std::vector<SqlValue>& params) {
    // An empty optional from toInt turns into -1, so a non-integer result fails any count
    // comparison instead of throwing here.
    return db_->scalar(sql, params).toInt().value_or(-1);
}

std::vector<std::string> LateMigrationTest::columnsInOrder(const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : db_->query("SELECT name FROM pragma_table_xinfo(?) ORDER BY cid", {table})) {
        names.push_back(row["name"].text());
    }
    return names;
}

bool LateMigrationTest::indexExists(const std::string& name) {
    return db_->queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {name}).has_value();
}

int LateMigrationTest::userVersion() {
    return static_cast<int>(db_->scalar("PRAGMA user_version").toInt().value_or(-1));
}

}  // namespace kavro::test
