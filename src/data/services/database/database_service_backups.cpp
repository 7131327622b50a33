// Backups and restore of DatabaseService.

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors/format_exception.h"
#include "data/db/migration_runner.h"
#include "data/db/schema_check.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_error.h"
#include "data/db/sqlite_error_text.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// The files SQLite may leave beside a database it had open: a read-only connection to a file in
// WAL mode cannot remove its -wal and -shm when it closes.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

std::vector<fs::path> withSideFiles(const fs::path& path) {
    std::vector<fs::path> files{path};
    for (const char* suffix : kSideFiles) files.push_back(withSuffix(path, suffix));
    return files;
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Makes sure the copied bytes are on disk before the copy is renamed over the database.
void syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::error_code error(errno, std::generic_category());
        if (fd >= 0) ::close(fd);
        throw fs::filesystem_error("cannot write the copy to disk", path, error);
    }
    ::close(fd);
}

// Linux names the modification time st_mtim, macOS st_mtimespec.
const timespec& modificationTime(const struct stat& info) {
#ifdef __APPLE__
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
}

}  // namespace

// backupSync writes into a file of this prefix (and SQLite may leave that file's rollback journal
// beside it); nothing else in the folder is named so, so the user's own files there are never taken
// for leftovers.
const char* const DatabaseService::kUnfinishedBackupPrefix = ".unfinished-";

namespace {

bool isUnfinishedBackup(const std::string& name) { return name.starts_with(DatabaseService::kUnfinishedBackupPrefix); }

const char* const kCreateRestoreLog =
    "CREATE TABLE IF NOT EXISTS restore_log ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "at TEXT NOT NULL DEFAULT (datetime('now')), "
    "source TEXT NOT NULL, "
    "source_version INTEGER NOT NULL DEFAULT 0, "
    "safety_copy TEXT NOT NULL DEFAULT '')";

}  // namespace

void DatabaseService::copyPages(const std::string& source, const fs::path& target) {
    fs::remove(target);
    SqliteConnection from(readingPath(source), SqliteConnection::Mode::readOnly);
    from.checkpointOnClose(false);
    SqliteConnection to(target.string());
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) throw SqliteError(sqlite3_errmsg(to.handle()), sqlite3_extended_errcode(to.handle()));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
    } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw SqliteError(sqlite3_errmsg(to.handle()), sqlite3_extended_errcode(to.handle()));
}

void DatabaseService::removeRestoreLeftovers(const fs::path& databasePath) {
    // Only a running program writes these, and the caller holds the folder's lock: whatever is
    // there now was left by one that was stopped half-way.
    fs::remove(withSuffix(databasePath, ".restore"));
    for (const fs::path& file : withSideFiles(withSuffix(databasePath, ".restore-source"))) fs::remove(file);
    const fs::path backups = databasePath.parent_path() / "backups";
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(backups, missing)) {
        if (entry.is_regular_file() && isUnfinishedBackup(entry.path().filename().string())) fs::remove(entry.path());
    }
}

std::string DatabaseService::backupDirectory() const { return ensureBackupFolder().string(); }

std::string DatabaseService::createBackup() { return backupSync(); }

std::vector<BackupFile> DatabaseService::listBackups() const {
    struct Found {
        BackupFile file;
        timespec modified;
    };
    std::vector<Found> found;
    // Made when missing, else read as it stands: a folder the program cannot make private (one
    // marked unchangeable) is still listed.
    fs::path folder = fs::path(directory_) / "backups";
    if (!fs::exists(folder)) folder = ensureBackupFolder();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        struct stat info {};
        // stat follows links, like the regular-file test of the folder listing.
        if (!path.ends_with(".db") || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const timespec& modified = modificationTime(info);
        found.push_back({BackupFile(path, modified.tv_sec, info.st_size), modified});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
        return a.file.path() > b.file.path();
    });
    std::vector<BackupFile> backups;
    backups.reserve(found.size());
    for (const Found& f : found) backups.push_back(f.file);
    return backups;
}

std::optional<Instant> DatabaseService::lastBackupAt() const {
    const std::vector<BackupFile> backups = listBackups();
    if (backups.empty()) return std::nullopt;
    return backups.front().modified();
}

int DatabaseService::inspectBackup(const std::string& backupPath) {
    try {
        SqliteConnection backup(backupPath, SqliteConnection::Mode::readOnly);
        const int found = static_cast<int>(backup.scalar("PRAGMA user_version").toInt().value_or(0));
        if (found > targetSchemaVersion) throw SchemaTooNewException(found, targetSchemaVersion);
        // The full check reads every page and index, so nothing damaged replaces the database.
        const std::string check = backup.scalar("PRAGMA integrity_check").text();
        if (asciiLower(check) != "ok") throw FormatException("Резервная копия повреждена: " + damageDetail(check));
        if (!SchemaCheck::problem(backup, found).empty()) throw FormatException("Это не файл резервной копии Kavro");
        return found;
    } catch (const SqliteError& error) {
        throw FormatException("Это не файл резервной копии: " + shortDetail(error.what()));
    }
}

void DatabaseService::replaceDatabaseFile(const fs::path& source) const {
    const fs::path database(path_);
    // Copied completely beside the database first, then renamed over it in one step: a failure
    // at any point leaves the database file as it was.
    const fs::path temporary = withSuffix(database, ".restore");
    try {
        fs::copy_file(source, temporary, fs::copy_options::overwrite_existing);
        syncFile(temporary);
        // The connection is closed, so these can only be leftovers; SQLite would replay an old
        // journal into the new file.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(withSuffix(database, suffix));
        fs::rename(temporary, database);
        // What the cache holds was built from the file just replaced.
        std::error_code ignored;
        fs::remove_all(cacheFolder(), ignored);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

void DatabaseService::recoverAfterFailedRestore(const std::string& safetyCopy, bool databaseReplaced) {
    closeConnection();
    if (databaseReplaced) replaceDatabaseFile(safetyCopy);
    openConnection();
    initialize();
}

RestoreReport DatabaseService::restore(const std::string& backupPath) {
    // Put in place, the copy would be a file the owner may write.
    if (readOnlyFile_) throw FormatException(readOnlySentence());
    std::error_code ignored;
    if (!fs::exists(backupPath, ignored)) throw FormatException("Файл резервной копии не найден");
    // The chosen file may have its -wal beside it: what is checked and installed is a copy that
    // holds the log's pages too, never the bare main file.
    const fs::path source = withSuffix(path_, ".restore-source");
    struct RemoveSource {
        const fs::path& path;
        ~RemoveSource() {
            std::error_code ignored;
            for (const fs::path& file : withSideFiles(path)) fs::remove(file, ignored);
        }
    } removeSource{source};
    try {
        copyPages(backupPath, source);
    } catch (const SqliteError& error) {
        throw FormatException("Это не файл резервной копии: " + shortDetail(error.what()));
    }
    const int found = inspectBackup(source.string());
    const std::string safety = backupSync("before-restore", TakenName::pickAnother);

    // However the restore ends, the other connections may open again once it has, on whatever
    // file is then in place; not before, or they would open the one being replaced.
    struct ReopenOthers {
        const std::vector<ReplacingListener>& listeners;
        ~ReopenOthers() {
            for (const ReplacingListener& listener : listeners) {
                if (listener.fileReplaced) listener.fileReplaced();
            }
        }
    } reopenOthers{replacingListeners_};
    for (const ReplacingListener& listener : replacingListeners_) listener.closeOtherConnections();
    ++replaced_;
    closeConnection();
    try {
        replaceDatabaseFile(source);
    } catch (const std::exception& error) {
        recoverAfterFailedRestore(safety, false);
        throw FormatException("Не удалось восстановить копию: " + explainedErrorText(error));
    }
    try {
        openConnection();
        initialize();
    } catch (const SqliteError& error) {
        // The backup file itself is untouched, so giving up on it loses nothing.
        recoverAfterFailedRestore(safety, true);
        throw FormatException("Резервную копию не удалось открыть: " + shortDetail(error.what()) +
                              ". Текущая база оставлена без изменений.");
    } catch (...) {
        recoverAfterFailedRestore(safety, true);
        throw;
    }

    db().exec(kCreateRestoreLog);
    db().execute("INSERT INTO restore_log (source, source_version, safety_copy) VALUES (?, ?, ?)",
                 {backupPath, found, safety});
    return RestoreReport(safety, found, schemaVersion());
}

}  // namespace kavro
