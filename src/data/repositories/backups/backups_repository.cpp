#include "data/repositories/backups/backups_repository.h"

#include "data/audit/audit_service.h"
#include "data/services/database/database_service.h"

namespace kavro {

BackupsRepository::BackupsRepository(DatabaseService& database, AuditService& audit)
    : database_(database), audit_(audit) {}

std::vector<BackupFile> BackupsRepository::listBackups() { return database_.listBackups(); }

std::optional<Instant> BackupsRepository::lastBackupAt() { return database_.lastBackupAt(); }

std::string BackupsRepository::createBackup() {
    const std::string path = database_.createBackup();
    // A damaged file is still copied, and the copy is what counts; the file takes no audit row.
    if (database_.writeRefusal().empty()) audit_.record("backup.created", "backup", {.newValue = path});
    return path;
}

RestoreReport BackupsRepository::restoreBackup(const std::string& path) {
    RestoreReport report = database_.restore(path);
    // The audit service reads the new connection, so the row lands in the restored database.
    audit_.record("backup.restored", "backup",
                  {.newValue = path, .reason = "Копия текущей базы: " + report.safetyCopy()});
    return report;
}

}  // namespace kavro
