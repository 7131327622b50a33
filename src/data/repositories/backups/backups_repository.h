#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/time/period.h"
#include "data/services/database/backup_file.h"
#include "data/services/database/restore_report.h"

namespace kavro {

class AuditService;
class DatabaseService;

// Backups of the database file and restores from them, each audited.
class BackupsRepository {
public:
    BackupsRepository(DatabaseService& database, AuditService& audit);

    std::vector<BackupFile> listBackups();
    std::optional<Instant> lastBackupAt();
    // Writes a "kavro" backup and audits it (unless the file refuses writes); returns its path.
    std::string createBackup();
    // Replaces the database by the backup; the audit row goes into the restored database.
    RestoreReport restoreBackup(const std::string& path);

private:
    DatabaseService& database_;
    AuditService& audit_;
};

}  // namespace kavro
