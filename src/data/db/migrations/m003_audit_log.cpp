#include "data/db/migrations/m003_audit_log.h"

namespace kavro {

// The texts are part of the fingerprint: never edit them.
M003AuditLog::M003AuditLog()
    : SqlMigration(3, "audit_log",
                   {
                       R"sql(CREATE TABLE IF NOT EXISTS audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    employee_id INTEGER,
    employee_name TEXT NOT NULL DEFAULT '',
    action TEXT NOT NULL,
    entity TEXT NOT NULL DEFAULT '',
    entity_id INTEGER,
    old_value TEXT NOT NULL DEFAULT '',
    new_value TEXT NOT NULL DEFAULT '',
    reason TEXT NOT NULL DEFAULT '',
    document_id INTEGER,
    device TEXT NOT NULL DEFAULT ''
))sql",
                       "CREATE INDEX IF NOT EXISTS idx_audit_at ON audit_log(at)",
                       "CREATE INDEX IF NOT EXISTS idx_audit_action ON audit_log(action)",
                       "CREATE INDEX IF NOT EXISTS idx_audit_entity ON audit_log(entity, entity_id)",
                       "CREATE TRIGGER IF NOT EXISTS audit_log_no_update BEFORE UPDATE ON audit_log "
                       "BEGIN SELECT RAISE(ABORT, 'Журнал действий изменять нельзя'); END",
                       "CREATE TRIGGER IF NOT EXISTS audit_log_no_delete BEFORE DELETE ON audit_log "
                       "BEGIN SELECT RAISE(ABORT, 'Журнал действий удалять нельзя'); END",
                   }) {}

}  // namespace kavro
