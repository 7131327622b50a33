#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/time/period.h"
#include "data/db/data_folder_lock.h"
#include "data/db/sqlite_connection.h"
#include "data/db/wal_checkpointer.h"
#include "data/services/database/backup_file.h"
#include "data/services/database/restore_report.h"

namespace kavro {

// Owns the program's single SQLite connection: finds the data folder, takes over an older
// installation's database, opens, migrates and seeds the file, and runs nested transactions.
//
// Transactions: the outermost level is "BEGIN IMMEDIATE", so the write lock is taken at once and
// the 5-second busy timeout applies to it rather than to some statement half-way through; nested
// levels are savepoints "sp_1", "sp_2", ..., so a failing inner level undoes only its own work and
// the outer action may catch the error and still commit. SQLite rolls a whole transaction back by
// itself on some errors (a full disk, an OR ROLLBACK conflict); the rollback is skipped then so
// the original error is not replaced by "no transaction is active".
//
// Every commit of the connection that changes rows, a transaction's or a write run on its own, also
// leaves a new value in the file's lineage (FileLineage), which opening reads to take a log in only
// when it continues the file beside it.
class DatabaseService {
public:
    // A part of an upgrade: the backup taken first, or one of the migrations after it.
    struct UpgradeStep {
        // 0 for the backup, else the migration's place among those to run (from 1).
        int migration = 0;
        int migrations = 0;
    };
    using UpgradeListener = std::function<void(const UpgradeStep& step)>;

    // The data folder is "Kavro" inside the application-support directory; the file is kavro.db in it.
    // The service holds the folder's lock for its life: while another program holds
    // it, opening refuses with "Программа уже запущена на этом компьютере" and touches nothing.
    // Without a kavro.db there, the file of an older installation (kavro-data/kavro.db in the
    // user's home folder) is taken over; an empty home folder looks for none.
    // A kavro.db its owner made read-only is opened as a damaged one is, for reading only, every
    // write refused with a sentence that says so, and its mode is never given write; so is one
    // marked unchangeable, which the owner can neither write nor make writable, but may still
    // look into and back up. A data folder the owner made read-only is refused as it is.
    //
    // Opening may take minutes when the file needs an upgrade; it may run on any one thread, and
    // `upgrading`, when given, is told on that thread what the upgrade of a file that holds data
    // is doing, before each part.
    static std::unique_ptr<DatabaseService> open(const std::string& applicationSupportDir,
                                                 const std::string& homeDir = {}, UpgradeListener upgrading = {});
    // The file that open() uses for that directory, known before (and whether or not) it opens.
    static std::string filePathFor(const std::string& applicationSupportDir);

    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // The current connection. A restore replaces it: read it anew for every use, never keep it.
    SqliteConnection& db();
    // A function returning the current connection, for services that outlive a restore.
    std::function<SqliteConnection&()> connectionProvider();

    // A service of its own on a read-only connection to the same file, for reads on another thread
    // beside this one's writes (WAL lets readers run while the writer works). It holds no lock, runs
    // no migration and must not be used across a restore: replacedFile() tells when to open anew.
    std::unique_ptr<DatabaseService> openReader() const;
    // The same for the database file at `path` in the data folder `directory`, without a service
    // of that file at hand (a worker that outlives the one that started it).
    static std::unique_ptr<DatabaseService> openReaderAt(const std::string& directory, const std::string& path);
    // Counts the times a restore has replaced the file (and so this service's connection); thread-safe.
    int replacedFile() const { return replaced_.load(); }
    // closeOtherConnections runs before a restore closes the connection and replaces the file, so
    // that holders of other connections to it (the readers) close theirs first: a connection left
    // open on a replaced file keeps reading it, and its -wal and -shm, for as long as it lives.
    // Until fileReplaced runs, when the restore has ended (whether or not it succeeded, and with
    // replacedFile() already counting it), they must open no connection: one opened in between
    // would be on the file being replaced. Returns the listener's number for
    // removeReplacingListener.
    int onReplacingFile(std::function<void()> closeOtherConnections, std::function<void()> fileReplaced = {});
    void removeReplacingListener(int listener);

    // Runs the action in a transaction (or a savepoint when one is open) and returns its result;
    // any error rolls that level back and passes on unchanged. Once writes are refused (below),
    // refuses with that sentence before anything runs.
    template <typename F>
    auto transaction(F&& action) -> decltype(action());

    // The "cache" folder of the data folder (0700), created when missing: files rebuilt from the
    // database whenever they are missing, such as the product search index. Emptied whenever the
    // database file is replaced, so nothing in it describes another file.
    std::string cacheDirectory() const;

    // ---- damaged files ----

    // Opening checks an existing file up to this size with "PRAGMA quick_check" before its first
    // write; a larger one takes seconds to check, so start-up checks it later with checkIntegrity.
    static constexpr std::uintmax_t kCheckAtOpenLimit = 64 * 1024 * 1024;
    // Whether opening (or the last restore) has already checked the file.
    bool checkedAtOpen() const { return checkedAtOpen_; }
    // Runs "PRAGMA quick_check" (after an unclean close "PRAGMA integrity_check") on a read-only
    // connection of its own: empty when the file is sound, else the sentence for the owner (what is
    // damaged and the way out). For a background thread.
    std::string checkIntegrity() const;
    // Stops a checkIntegrity under way from another thread, and the one not yet begun.
    class CheckStop {
    public:
        void stop();
        bool stopped() const;
        // Whether a check holds its connection now (tests).
        bool checking() const;

    private:
        friend class DatabaseService;
        mutable std::mutex mutex_;
        SqliteConnection* running_ = nullptr;
        bool stopped_ = false;
    };
    // As checkIntegrity; nothing when `stop` stopped it, before or while it ran.
    std::optional<std::string> checkIntegrity(CheckStop& stop) const;
    // The checkpoints of the write-ahead log made so far on their thread, off the writing one.
    int backgroundCheckpoints() const { return checkpointer_ ? checkpointer_->checkpointsMade() : 0; }
    // From now on the connection writes nothing and every transaction and every other write is
    // refused with the sentence, until a restore replaces the file; what only records an action
    // that has happened anyway (a login, a backup written) is then not recorded. checkedFile is
    // replacedFile() when the check began: the verdict on a file a restore has replaced since is
    // dropped.
    void refuseWrites(const std::string& sentence, int checkedFile);
    // The sentence writes are refused with (the connection's); empty while the file takes writes.
    const std::string& writeRefusal() const;

    // "PRAGMA user_version", 0 when it yields nothing.
    int schemaVersion();
    const std::string& path() const { return path_; }
    const std::string& directory() const { return directory_; }

    // What backupSync does when a copy of that name exists already (made in the same second).
    enum class TakenName {
        refuse,      // fails with SQLite's "output file already exists"
        pickAnother  // names it <prefix>-YYYY-MM-DD-HH-MM-SS-2.db, -3, ...: for the copies taken on
                     // the way, which must not fail the restore or upgrade they protect
    };
    // Writes a compact copy of the database to backups/<prefix>-YYYY-MM-DD-HH-MM-SS.db (local
    // time) and returns its path. Fails inside a transaction.
    std::string backupSync(const std::string& prefix = "kavro", TakenName taken = TakenName::refuse);

    // ---- backups and restore (database_service_backups.cpp) ----

    // The names of backups being written start with it; at start those left by a stopped program
    // are removed, and only those.
    static const char* const kUnfinishedBackupPrefix;

    // The "backups" folder of the data folder, created when missing.
    std::string backupDirectory() const;
    // A "kavro" backup made on the user's request; returns its path.
    std::string createBackup();
    // The *.db files directly in the backups folder, newest first; a folder there already is read
    // as it stands.
    std::vector<BackupFile> listBackups() const;
    std::optional<Instant> lastBackupAt() const;
    // Replaces the database by a checked backup, keeping a "before-restore" copy, then migrates and
    // seeds it like a file opened at start. A refusal or failure leaves the previous database open.
    RestoreReport restore(const std::string& backupPath);

private:
    DatabaseService(std::string directory, std::string path);

    // Opens the program's connection to the file, which checkpoints nothing until initialize has
    // taken the file; a read-only one only to read.
    void openConnection();
    // Refuses a data folder the owner made read-only, before anything is made in it.
    static void refuseAReadOnlyFolder(const std::filesystem::path& folder);
    // Refuses a -wal or -shm beside the file that is a folder, a link or any other thing but a file.
    static void refuseLogsThatAreNoFiles(const std::filesystem::path& file);
    // What a read-only connection opens for the database file at `file` (a path or a URI).
    static std::string readingPath(const std::string& file);
    // Opens a file the owner made read-only as a damaged one is, for reading, when it is of this
    // version; one that would need an upgrade is refused.
    void takeAReadOnlyFile(int found, int supported);
    // The sentence writes to a read-only file are refused with (a damaged one's tells its damage).
    std::string readOnlySentence() const;
    // Pragmas, migrations and seed on the current connection; run at opening and after a restore.
    void initialize();
    // The part of initialize that checks, upgrades and seeds the file.
    void initializeFile();
    void seed();
    static void importLegacyDatabaseIfNeeded(const std::filesystem::path& databasePath, const std::string& homeDir);
    // Removes the temporary files an interrupted restore or backup left beside the database and
    // in the backups folder.
    static void removeRestoreLeftovers(const std::filesystem::path& databasePath);
    // The "backups" folder of the data folder (mode 0700), created when missing.
    std::filesystem::path ensureBackupFolder() const;
    // Where cacheDirectory is, without creating it.
    std::filesystem::path cacheFolder() const;

    // Refuses when writes are refused.
    void requireWritable() const;
    // The quick check's line that names the damage (damageDetail) when the file is damaged, empty when it is sound.
    static std::string quickCheckProblem(SqliteConnection& connection);
    // The same for the whole check ("PRAGMA integrity_check") when `whole`, which also reads every
    // index against its table.
    static std::string integrityProblem(SqliteConnection& connection, bool whole);
    // Whether the file read alone, without its -wal, is a sound file of this program.
    static bool readsSoundWithoutItsLog(const std::string& path);
    // Called when the file read with its -wal is damaged: when the log holds pages and the file
    // alone is sound, refuses with the sentence that the log is another file's and where it lies.
    void refuseAForeignLog() const;
    // Called before the first read of a file beside a log that holds frames: refuses the log as
    // another file's unless it continues the file, as the lineage of both tells (FileLineage).
    // Returns whether the lineage showed it; a log without one (of an earlier release, or of other
    // programs' commits) is told by its first page (refuseALogByItsFirstPage), and so is one that
    // began the lineage over a file of an earlier release, which may also have given it its name.
    bool refuseALogOfAnotherFile() const;
    // Refuses the log as another file's when the first page it holds has another identity than the
    // file's own (or none; with `namelessTakesAName` a nameless file takes any), or an older count of
    // writes or schema version. A log of a new file, whose file alone holds no table, is its own.
    void refuseALogByItsFirstPage(bool namelessTakesAName) const;
    // Whether the database file at `path` read alone, without its -wal, holds a table; nothing when
    // it does not read.
    static std::optional<bool> holdsTables(const std::string& path);
    // The sentence of the refusal that names the log and where to set it aside.
    std::string foreignLogRefusal() const;
    // Gives a file without a lineage one, and its identity when it has none, and has every later
    // commit of the connection carry the lineage on.
    void takeTheFileIntoItsLineage();
    // Copies the database as SQLite reads it, with whatever its -wal holds, page by page into a new
    // file (0600); damage is copied as it is. The source is opened read-only and left unchanged.
    static void copyPages(const std::string& source, const std::filesystem::path& target);

    void beginLevel(int depth);
    void commitLevel(int depth);
    void rollbackLevel(int depth);

    // ---- backups and restore: private steps ----

    // Checks a backup through a read-only connection; returns its schema version.
    static int inspectBackup(const std::string& backupPath);
    // Puts a copy of the file in place of the closed database, all at once.
    void replaceDatabaseFile(const std::filesystem::path& source) const;
    // Brings back the database from before a failed restore and opens it again.
    void recoverAfterFailedRestore(const std::string& safetyCopy, bool databaseReplaced);
    // Closes the program's connection, the checkpoints' one first.
    void closeConnection();

    std::unique_ptr<DataFolderLock> lock_;  // released last, after the connection is closed
    std::string directory_;
    std::string path_;
    std::unique_ptr<SqliteConnection> db_;
    // After db_, so that it goes first and its thread is gone before the connection closes.
    std::unique_ptr<WalCheckpointer> checkpointer_;
    int depth_ = 0;
    bool checkedAtOpen_ = false;
    // The file was opened beside a log with frames, left by a stop: its check at opening, or the
    // late one, is the whole check. A log put back beside an older copy of its file mixes their
    // pages so that only an index's rows tell, which the quick check does not read.
    bool wholeCheck_ = false;
    bool readOnlyFile_ = false;      // the owner made kavro.db read-only, or it is unchangeable
    bool unchangeableFile_ = false;  // kavro.db is marked unchangeable
    std::atomic<int> replaced_{0};
    // Only while open() runs.
    UpgradeListener upgrading_;
    struct ReplacingListener {
        int number;
        std::function<void()> closeOtherConnections;
        std::function<void()> fileReplaced;
    };
    std::vector<ReplacingListener> replacingListeners_;
    int nextReplacingListener_ = 1;
};

template <typename F>
auto DatabaseService::transaction(F&& action) -> decltype(action()) {
    requireWritable();
    const int depth = depth_;
    beginLevel(depth);
    depth_ = depth + 1;
    try {
        if constexpr (std::is_void_v<decltype(action())>) {
            action();
            commitLevel(depth);
            depth_ = depth;
        } else {
            decltype(auto) result = action();
            commitLevel(depth);
            depth_ = depth;
            return std::forward<decltype(result)>(result);
        }
    } catch (...) {
        depth_ = depth;
        rollbackLevel(depth);  // its own failure replaces the original error
        throw;
    }
}

}  // namespace kavro
