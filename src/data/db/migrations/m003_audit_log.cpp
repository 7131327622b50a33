#include "data/db/migrations/m003_audit_log.h"

namespace kavro {

M003AuditLog::M003AuditLog() : SqlMigration(3, "audit_log", {}) {}

}  // namespace kavro
