#include "data/repositories/kavro_repository.h"

#include "data/services/database_service.h"
#include "domain/audit/audit_service.h"

namespace kavro {

std::vector<BackupFile> KavroRepository::listBackups() { return database_.listBackups(); }

std::optional<Instant> KavroRepository::lastBackupAt() { return database_.lastBackupAt(); }

std::string KavroRepository::createBackup() {
    const std::string path = database_.createBackup();
    audit_->record("backup.created", "backup", {.newValue = path});
    return path;
}

RestoreReport KavroRepository::restoreBackup(const std::string& path) {
    RestoreReport report = database_.restore(path);
    // The audit service reads the new connection, so the row lands in the restored database.
    audit_->record("backup.restored", "backup",
                   {.newValue = path, .reason = "Копия текущей базы: " + report.safetyCopy()});
    return report;
}

}  // namespace kavro
