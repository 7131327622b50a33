/*
 * Tests for the M003AuditLog migration. The first test opens a database made at version 3 and
 * checks the audit_log column list and that it has no foreign keys. It then compares the exact
 * stored SQL of three indexes and two triggers, and checks that inserts work while updates and
 * deletes abort with the trigger's message. The second test runs up() again over a table that
 * already holds a row, and expects the row to survive. errorOf turns a statement's outcome into
 * text so that messages can be compared directly.
 */
#include "data/db/migrations/m003_audit_log.h"

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Texts = std::vector<std::string>;

// Returns the SqliteError text if exec throws, or the literal "accepted" otherwise, so an
// unexpectedly successful statement shows up as a readable mismatch; other exception types
// propagate.
std::string errorOf(SqliteConnection& db, const std::string& sql) {
    try {
        db.exec(sql);
    } catch (const SqliteError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(M003AuditLog, AuditLogIsAppendOnlyWithItsIndexes) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 3);
    SqliteConnection db(dir.file("kavro.db"));

    EXPECT_EQ(
        test::columnsOf(db, "audit_log"),
        (Texts{"id INTEGER PRIMARY KEY", "at TEXT NOT NULL DEFAULT datetime('now')", "employee_id INTEGER",
               "employee_name TEXT NOT NULL DEFAULT ''", "action TEXT NOT NULL", "entity TEXT NOT NULL DEFAULT ''",
               "entity_id INTEGER", "old_value TEXT NOT NULL DEFAULT ''", "new_value TEXT NOT NULL DEFAULT ''",
               "reason TEXT NOT NULL DEFAULT ''", "document_id INTEGER", "device TEXT NOT NULL DEFAULT ''"}));
    // An audit row outlives what it names.
    EXPECT_TRUE(test::foreignKeysOf(db, "audit_log").empty());
    // Each pair is an object name and its full stored definition, compared as exact text, so any
    // change in spacing or wording in the migration's SQL fails here.
    const std::pair<const char*, const char*> objects[] = {
        {"idx_audit_at", "CREATE INDEX idx_audit_at ON audit_log(at)"},
        {"idx_audit_action", "CREATE INDEX idx_audit_action ON audit_log(action)"},
        {"idx_audit_entity", "CREATE INDEX idx_audit_entity ON audit_log(entity, entity_id)"},
        {"audit_log_no_update",
         "CREATE TRIGGER audit_log_no_update BEFORE UPDATE ON audit_log "
         "BEGIN SELECT RAISE(ABORT, 'Журнал действий изменять нельзя'); END"},
        {"audit_log_no_delete",
         "CREATE TRIGGER audit_log_no_delete BEFORE DELETE ON audit_log "
         "BEGIN SELECT RAISE(ABORT, 'Журнал действий удалять нельзя'); END"},
    };
    for (const auto& [name, definition] : objects) EXPECT_EQ(test::definitionOf(db, name), definition);

    db.exec("INSERT INTO audit_log (employee_id, action, entity, entity_id) VALUES (1, 'sale', 'sale', 1)");
    // The insert names no `at`, so a non-null value proves the column default fills it.
    EXPECT_FALSE(db.scalar("SELECT at FROM audit_log WHERE id = 1").isNull());
    // The UPDATE has no WHERE and so hits the inserted row; the BEFORE UPDATE trigger's RAISE
    // message becomes e.what(), which is compared exactly.
    EXPECT_EQ(errorOf(db, "UPDATE audit_log SET reason = 'x'"), "Журнал действий изменять нельзя");
    EXPECT_EQ(errorOf(db, "DELETE FROM audit_log"), "Журнал действий удалять нельзя");
}

TEST(M003AuditLog, RunsAgainOverAnAuditLogThatIsAlreadyThere) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 3);
    SqliteConnection db(dir.file("kavro.db"));
    db.exec("INSERT INTO audit_log (action) VALUES ('login')");

    // up() runs inside a write transaction the test opens and commits itself; a count of 1
    // afterwards shows the rerun neither dropped nor emptied the existing table.
    db.exec("BEGIN IMMEDIATE");
    M003AuditLog().up(db);
    db.exec("COMMIT");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM audit_log").integer(), 1);
}

}  // namespace
}  // namespace kavro
