#include "data/services/database/database_service.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/database_seed.h"
#include "data/db/file_identity.h"
#include "data/db/file_lineage.h"
#include "data/db/log_restart_gate.h"
#include "data/db/migration_runner.h"
#include "data/db/schema_check.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_error.h"
#include "data/db/sqlite_error_text.h"
#include "data/db/unchangeable_mark.h"

namespace kavro {

namespace fs = std::filesystem;

namespace {

std::string savepointName(int depth) { return "sp_" + std::to_string(depth); }

fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

[[noreturn]] void throwErrno(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// The database and its backups hold PIN hashes and the whole business: only the user who runs
// the program may read them. Group and others lose every right to the folders and files, which
// are created 0700 and 0600; what the owner has taken from themselves is never given back.
void makePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove);
}

// A file the owner may write becomes 0600; one the owner made read-only keeps only the owner's read.
void makePrivateIfPresent(const fs::path& file, bool ownerWrites) {
    std::error_code missing;
    if (ownerWrites) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, missing);
    } else {
        fs::permissions(file, fs::perms::owner_exec | fs::perms::group_all | fs::perms::others_all,
                        fs::perm_options::remove, missing);
    }
    if (missing && missing != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("cannot make the file private", file, missing);
    }
}

// Whether the owner has taken write away from the file or folder. The mode tells, not a failing
// write: a program run as root writes whatever the mode says.
bool ownerMadeReadOnly(const fs::path& path) {
    std::error_code missing;
    const fs::file_status status = fs::status(path, missing);
    return !missing && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Whether the program can never write the file, whoever runs it: its owner made it read-only, or
// it is marked unchangeable, which not even root may write through.
bool takesNoWrites(const fs::path& file) { return ownerMadeReadOnly(file) || markedUnchangeable(file); }

// What opening read and sorted is freed by then, but the C library keeps freed memory for later
// allocations, a finished thread's arena included, unless asked to give it back.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// An engine error that says the file, with its log, does not read as a database.
bool isDamage(const SqliteError& error) {
    return error.primaryCode() == SQLITE_CORRUPT || error.primaryCode() == SQLITE_NOTADB;
}

// A read-only URI of the file that SQLite reads alone, as if it never changed: no -wal is read and
// no -shm is opened or made.
std::string withoutItsLogUri(const fs::path& file) {
    std::string uri = "file://";
    for (const char c : fs::absolute(file).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '?' || c == '#' || byte <= ' ') {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Whether the file's -wal holds frames: a log of its header alone (32 bytes) holds no page that
// could differ from the file's, and a file closed cleanly has none at all.
bool logHoldsFrames(const fs::path& file) {
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(withSuffix(file, "-wal"), missing);
    return !missing && size > 32;
}

std::string damageSentence(const std::string& problem) {
    return "Файл базы данных повреждён: " + problem +
           ". Чтобы не испортить данные сильнее, программа больше ничего в него не записывает: "
           "восстановите резервную копию.";
}

}  // namespace

DatabaseService::DatabaseService(std::string directory, std::string path)
    : directory_(std::move(directory)), path_(std::move(path)) {}

DatabaseService::~DatabaseService() = default;

std::string DatabaseService::filePathFor(const std::string& applicationSupportDir) {
    return (fs::path(applicationSupportDir) / "Kavro" / "kavro.db").string();
}

std::unique_ptr<DatabaseService> DatabaseService::open(const std::string& applicationSupportDir,
                                                       const std::string& homeDir, UpgradeListener upgrading) {
    const fs::path file = filePathFor(applicationSupportDir);
    const fs::path directory = file.parent_path();
    refuseAReadOnlyFolder(directory);
    makePrivateFolder(directory);
    // The takeover, the clean-up and every later restore run under the lock.
    auto lock = std::make_unique<DataFolderLock>(directory.string(), (directory / "kavro.lock").string());
    removeRestoreLeftovers(file);
    importLegacyDatabaseIfNeeded(file, homeDir);

    std::unique_ptr<DatabaseService> service(new DatabaseService(directory.string(), file.string()));
    service->lock_ = std::move(lock);
    service->unchangeableFile_ = markedUnchangeable(file);
    service->readOnlyFile_ = service->unchangeableFile_ || ownerMadeReadOnly(file);
    refuseLogsThatAreNoFiles(file);
    service->openConnection();
    service->checkpointer_ = std::make_unique<WalCheckpointer>(service->path_);
    service->upgrading_ = std::move(upgrading);
    try {
        service->initialize();
    } catch (...) {
        service->closeConnection();
        throw;
    }
    service->upgrading_ = nullptr;
    return service;
}

void DatabaseService::importLegacyDatabaseIfNeeded(const fs::path& databasePath, const std::string& homeDir) {
    if (fs::exists(databasePath) || homeDir.empty()) return;
    const fs::path legacy = fs::path(homeDir) / "kavro-data" / "kavro.db";
    if (!fs::exists(legacy)) return;

    // Everything is copied to temporary names first and the main file is renamed into place last,
    // so an interrupted takeover leaves no kavro.db behind and is simply retried at the next start.
    struct Piece {
        fs::path source;
        fs::path target;
        fs::path temporary;
    };
    std::vector<Piece> pieces;
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path target = withSuffix(databasePath, suffix);
        // Without a main file these can only be leftovers of an interrupted takeover.
        fs::remove(target);
        const fs::path source = withSuffix(legacy, suffix);
        if (fs::exists(source)) pieces.push_back({source, target, withSuffix(target, ".import")});
    }
    pieces.push_back({legacy, databasePath, withSuffix(databasePath, ".import")});

    try {
        for (const auto& piece : pieces) {
            fs::copy_file(piece.source, piece.temporary, fs::copy_options::overwrite_existing);
        }
        for (const auto& piece : pieces) fs::rename(piece.temporary, piece.target);
    } catch (...) {
        std::error_code ignored;
        for (const auto& piece : pieces) fs::remove(piece.temporary, ignored);
        throw;
    }
}

void DatabaseService::refuseAReadOnlyFolder(const fs::path& folder) {
    if (!ownerMadeReadOnly(folder)) return;
    throw FormatException("Папка данных «" + folder.string() +
                          "» доступна только для чтения: программе нужно записывать в неё журнал базы и резервные "
                          "копии. Папка оставлена без изменений: разрешите запись в неё в свойствах папки и "
                          "запустите программу снова.");
}

void DatabaseService::refuseLogsThatAreNoFiles(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path log = withSuffix(file, suffix);
        std::error_code missing;
        const fs::file_status status = fs::symlink_status(log, missing);
        if (missing || !fs::exists(status) || fs::is_regular_file(status)) continue;
        // SQLite opens neither, and says only that it cannot open the database.
        const std::string name = log.filename().string();
        const char* what = fs::is_directory(status) ? "папка" : fs::is_symlink(status) ? "ссылка" : "особый файл";
        throw FormatException("«" + name + "» рядом с файлом базы данных — не файл журнала, а " + what +
                              ". Файл оставлен без изменений: закройте программу, перенесите «" + name +
                              "» из папки «" + file.parent_path().string() +
                              "» в другое место и запустите программу снова.");
    }
}

std::string DatabaseService::readingPath(const std::string& file) {
    std::error_code missing;
    const std::uintmax_t log = fs::file_size(withSuffix(file, "-wal"), missing);
    // With no commits in a log, the file read as it stands is the whole database, and nothing is
    // made beside it, not even an empty -wal and -shm; no program of the owner's changes it meanwhile.
    return takesNoWrites(file) && (missing || log == 0) ? withoutItsLogUri(file) : file;
}

std::string DatabaseService::readOnlySentence() const {
    if (unchangeableFile_) {
        return "Файл базы данных «" + path_ +
               "» помечен как неизменяемый: программа показывает его данные, но ничего в него не записывает. " +
               liftingTheMark(path_) + "; затем запустите программу снова.";
    }
    return "Файл базы данных «" + path_ +
           "» доступен только для чтения: программа показывает его данные, но ничего в него не записывает. "
           "Чтобы работать с базой, разрешите запись в файл в его свойствах и запустите программу снова.";
}

void DatabaseService::takeAReadOnlyFile(int found, int supported) {
    if (found != supported && unchangeableFile_) {
        throw FormatException("Файл базы данных «" + path_ +
                              "» помечен как неизменяемый, а этой версии программы нужно его обновить. Файл оставлен "
                              "без изменений. " +
                              liftingTheMark(path_) + "; затем запустите программу снова.");
    }
    if (found != supported) {
        throw FormatException("Файл базы данных «" + path_ +
                              "» доступен только для чтения, а этой версии программы нужно его обновить. Файл "
                              "оставлен без изменений: разрешите запись в файл в его свойствах и запустите программу "
                              "снова.");
    }
    refuseWrites(readOnlySentence(), replaced_.load());
}

void DatabaseService::openConnection() {
    if (readOnlyFile_) {
        db_ = std::make_unique<SqliteConnection>(readingPath(path_), SqliteConnection::Mode::readOnly);
        db_->checkpointOnClose(false);
        return;
    }
    db_ = std::make_unique<SqliteConnection>(path_);
    // Until initialize has taken the file as sound and writable: a refused or damaged file, and one
    // whose checks threw half-way, is closed as it was found, with its -wal unapplied.
    db_->checkpointOnClose(false);
}

void DatabaseService::initialize() {
    SqliteConnection& connection = db();
    initializeFile();
    // 64 MB of page cache instead of SQLite's 2 MB, so searching and listing a large catalogue
    // reads its pages from memory rather than from the file at every keystroke. It fills as the
    // program reads.
    connection.exec("PRAGMA cache_size = -65536");
    connection.releaseMemory();
    releaseFreedMemory();
    if (!connection.writeRefusal().empty()) return;
    connection.checkpointOnClose(true);
    if (checkpointer_) checkpointer_->watch(connection);
}

void DatabaseService::closeConnection() {
    if (checkpointer_) checkpointer_->close();
    db_.reset();
}

void DatabaseService::initializeFile() {
    SqliteConnection& connection = db();
    // SQLite has created the file if it was missing, and gives a new -wal and -shm the file's mode:
    // they follow the file.
    // An unchangeable file keeps its mode: nobody may change it.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (*suffix == '\0' && unchangeableFile_) continue;
        makePrivateIfPresent(withSuffix(path_, suffix), !readOnlyFile_);
    }
    connection.exec("PRAGMA busy_timeout = 5000");
    // Only a file that holds data is upgraded (and backed up first); a new one is merely built.
    bool upgrade = false;
    MigrationRunner runner(connection, nullptr);
    runner.onEachMigration([this, &upgrade](const Migration&, int place, int count) {
        if (upgrade && upgrading_) upgrading_({place, count});
    });
    // Known before anything reads through the log: a program stopped at work leaves one.
    const bool uncleanClose = logHoldsFrames(path_);
    wholeCheck_ = uncleanClose;
    // Whether the file's lineage shows that its log continues it; without a log nothing can be mixed.
    bool logContinuesTheFile = true;
    int found = 0;
    std::string damage;  // what the check found in a current file
    try {
        // Every read of the file until it is taken runs in this guard, the first one (of the schema,
        // by this pragma) included: with another file's log any of them may fail as damage.
        //
        // The checks, the backup and the migrations of opening read whole tables once, which SQLite's
        // default cache of 2 MB serves as well as a larger one. A larger one would fill with those
        // pages, and its size also bounds what a sort holds in memory before it spills to a file:
        // 64 MB would take the upgrade of a large shop well past 200 MB of memory.
        connection.exec("PRAGMA cache_size = -2000");
        if (uncleanClose) logContinuesTheFile = refuseALogOfAnotherFile();
        found = schemaVersion();
        // The version is read through the log: a log of another file may be what makes a file of
        // this program look new, and so be migrated. (A newer version in a file's log is a newer
        // program's upgrade that was never copied into the file: refused as too new below.)
        if (found == 0) refuseAForeignLog();
        // A file of a newer program is refused before anything, not even the journal mode, is written to it.
        if (found > runner.supportedVersion()) throw SchemaTooNewException(found, runner.supportedVersion());
        // A file that claims a version holds that version's tables; version 0 is a new file or one of
        // a release before versioning, which the migrations complete.
        checkedAtOpen_ = true;
        if (found != 0) {
            if (const std::string problem = SchemaCheck::problem(connection, found); !problem.empty()) {
                refuseAForeignLog();
                throw FormatException("Файл базы данных повреждён или создан другой программой: " + problem +
                                      ". Файл оставлен без изменений.");
            }
            // A log the lineage does not vouch for (one of an earlier release or of another program, or
            // one that began the lineage over a file that has none yet) may mix its pages with the
            // file's, as the check finds only with the log: before the first write, whatever the
            // file's size, so that the file alone is still there to tell it.
            std::error_code unknown;
            const std::uintmax_t size = fs::file_size(path_, unknown);
            checkedAtOpen_ = !unknown && (size <= kCheckAtOpenLimit || !logContinuesTheFile);
            if (checkedAtOpen_) damage = integrityProblem(connection, wholeCheck_);
            if (!damage.empty()) {
                refuseAForeignLog();
                // Migrating would write into the damage; a file already current is opened for
                // reading, so the owner can still look and restore a backup.
                if (found != runner.supportedVersion()) {
                    throw FormatException("Файл базы данных повреждён: " + damage +
                                          ". Файл оставлен без изменений: восстановите резервную копию.");
                }
            }
        }
    } catch (const SqliteError& error) {
        if (isDamage(error)) refuseAForeignLog();
        throw;
    }
    if (!damage.empty()) {
        refuseWrites(damageSentence(damage), replaced_.load());
        return;
    }
    if (readOnlyFile_) {
        takeAReadOnlyFile(found, runner.supportedVersion());
        return;
    }
    // The backup of an upgrade comes before the first write, the journal mode included: a file
    // whose backup cannot be written is refused as it was found.
    if (runner.backupDue()) {
        upgrade = true;
        if (upgrading_) upgrading_({});
        backupSync("before-v" + std::to_string(found), TakenName::pickAnother);
    }
    connection.exec("PRAGMA journal_mode = WAL");
    connection.exec("PRAGMA foreign_keys = ON");
    takeTheFileIntoItsLineage();
    runner.run();
    seed();
}

void DatabaseService::takeTheFileIntoItsLineage() {
    SqliteConnection& connection = db();
    if (!FileLineage::in(connection)) {
        // The first write of this release to the file: the lineage, and the identity of a file that
        // has none, in one commit, which the next opening tells by its value that follows none. No
        // checkpoint copies them into the file: that would wait for every reader of the file.
        transaction([&] {
            FileIdentity::giveOne(connection);
            FileLineage::begin(connection);
        });
    }
    // Every later commit, the migrations', the seed's and those of statements run on their own
    // included, leaves a value of its own.
    connection.stampCommits(&FileLineage::advance);
    if (FileIdentity::of(connection) == 0) transaction([&] { FileIdentity::giveOne(connection); });
}

std::unique_ptr<DatabaseService> DatabaseService::openReader() const { return openReaderAt(directory_, path_); }

std::unique_ptr<DatabaseService> DatabaseService::openReaderAt(const std::string& directory, const std::string& path) {
    std::unique_ptr<DatabaseService> reader(new DatabaseService(directory, path));
    reader->db_ = std::make_unique<SqliteConnection>(readingPath(path), SqliteConnection::Mode::readOnly);
    reader->db_->checkpointOnClose(false);
    reader->db_->yieldsToLogRestarts(LogRestartGate::of(path));
    reader->db_->exec("PRAGMA busy_timeout = 5000");
    // Readers walk whole tables, which the file system caches anyway; a smaller page cache also
    // bounds what a large ORDER BY or GROUP BY sorts in memory before it spills to a file.
    reader->db_->exec("PRAGMA cache_size = -16384");
    reader->db_->exec("PRAGMA query_only = ON");
    return reader;
}

std::string DatabaseService::quickCheckProblem(SqliteConnection& connection) {
    return integrityProblem(connection, false);
}

std::string DatabaseService::integrityProblem(SqliteConnection& connection, bool whole) {
    try {
        const std::string check = connection.scalar(whole ? "PRAGMA integrity_check" : "PRAGMA quick_check").text();
        return check == "ok" ? std::string() : damageDetail(check);
    } catch (const SqliteError& error) {
        // A page so damaged that the check itself cannot read it.
        return shortDetail(error.what());
    }
}

bool DatabaseService::readsSoundWithoutItsLog(const std::string& path) {
    try {
        SqliteConnection alone(withoutItsLogUri(path), SqliteConnection::Mode::readOnly);
        const int found = static_cast<int>(alone.scalar("PRAGMA user_version").toInt().value_or(0));
        return found > 0 && found <= targetSchemaVersion && SchemaCheck::problem(alone, found).empty() &&
               quickCheckProblem(alone).empty();
    } catch (const std::exception&) {
        return false;
    }
}

void DatabaseService::refuseAForeignLog() const {
    if (!logHoldsFrames(path_) || !readsSoundWithoutItsLog(path_)) return;
    throw FormatException(foreignLogRefusal());
}

bool DatabaseService::refuseALogOfAnotherFile() const {
    const FileLineage::Logged logged = FileLineage::inLog(path_);
    // A log of an earlier release, or of another program's commits alone, is told as that release
    // told it.
    if (logged.steps.empty()) {
        refuseALogByItsFirstPage(false);
        return false;
    }
    if (const std::vector<FileLineage::Step> alone = FileLineage::inFile(path_, logged); !alone.empty()) {
        // A checkpoint copies the log into the file a page at a time, so even one stopped half-way
        // leaves the file's lineage as it was or as one of the log's commits left it: the file's own
        // log follows the file alone's state with its first commit, or left it with one of them.
        const auto continues = [&](const FileLineage::Step& file) {
            return file.current == logged.steps.front().previous ||
                   std::any_of(logged.steps.begin(), logged.steps.end(),
                               [&](const FileLineage::Step& step) { return step.current == file.current; });
        };
        if (std::any_of(alone.begin(), alone.end(), continues)) return true;
        throw FormatException(foreignLogRefusal());
    }
    // A new file's log holds the whole of it: nothing of the file alone is read with it.
    const std::optional<bool> tables = holdsTables(path_);
    if (tables == false) return true;
    // Beside a file alone without a lineage, a log that follows a state of one is another file's.
    if (logged.steps.front().previous != 0) throw FormatException(foreignLogRefusal());
    // The log began the lineage: the first start of this release on the file, or of a new file, was
    // stopped before a checkpoint had copied that commit in.
    if (logged.buildsTheFile) {
        // The log made its file from nothing, so the file alone holds pages of its own only as a
        // checkpoint of it copied them, the first page first; any other file is not its file.
        const std::optional<std::size_t> first = FileLineage::firstPageInFile(path_, logged.pageSize);
        if (first && std::find(logged.firstPages.begin(), logged.firstPages.end(), *first) != logged.firstPages.end()) {
            return true;
        }
        throw FormatException(foreignLogRefusal());
    }
    // A file of an earlier release, which the commit that began the lineage may have given its name.
    refuseALogByItsFirstPage(true);
    return false;
}

void DatabaseService::refuseALogByItsFirstPage(bool namelessTakesAName) const {
    // Without a first page of its own the log leaves the file's header, and the checks that follow
    // read what it changed.
    const std::optional<FileIdentity::Header> logged = FileIdentity::inLog(path_);
    const std::optional<FileIdentity::Header> alone = FileIdentity::inFile(path_);
    if (!logged || !alone) return;
    // A new file's log holds the whole of it; a file that does not read alone is told by the
    // checks that follow.
    if (holdsTables(path_) != true) return;
    // The file's own log names it as the file does, and takes neither its count of writes of the
    // first page nor its version back: an older log of the file, left beside it, does.
    const bool named = logged->identity == alone->identity || (namelessTakesAName && alone->identity == 0);
    if (named && logged->changeCounter >= alone->changeCounter && logged->schemaVersion >= alone->schemaVersion) {
        return;
    }
    throw FormatException(foreignLogRefusal());
}

std::optional<bool> DatabaseService::holdsTables(const std::string& path) {
    try {
        SqliteConnection file(withoutItsLogUri(path), SqliteConnection::Mode::readOnly);
        return file.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").integer() != 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string DatabaseService::foreignLogRefusal() const {
    const fs::path file(path_);
    const std::string name = file.filename().string();
    return "Журнал «" + name +
           "-wal» рядом с файлом базы данных — от другого файла: без него база "
           "исправна, а с ним читается неверно. Файл оставлен без изменений: закройте программу, "
           "перенесите «" +
           name + "-wal» и «" + name + "-shm» из папки «" + file.parent_path().string() +
           "» в другое место и запустите программу снова.";
}

std::string DatabaseService::checkIntegrity() const {
    CheckStop never;
    return *checkIntegrity(never);
}

std::optional<std::string> DatabaseService::checkIntegrity(CheckStop& stop) const {
    const std::unique_ptr<DatabaseService> reader = openReader();
    // The check reads each page once: a reader's cache would only hold memory beside the loads'.
    reader->db().exec("PRAGMA cache_size = -2048");
    {
        const std::lock_guard lock(stop.mutex_);
        if (stop.stopped_) return std::nullopt;
        stop.running_ = &reader->db();
    }
    const std::string problem = integrityProblem(reader->db(), wholeCheck_);
    {
        const std::lock_guard lock(stop.mutex_);
        stop.running_ = nullptr;
        // An interrupted check reads as a problem; it is none.
        if (stop.stopped_) return std::nullopt;
    }
    return problem.empty() ? problem : damageSentence(problem);
}

void DatabaseService::CheckStop::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    // Safe from any thread while the connection is open, which the lock keeps it.
    if (running_) sqlite3_interrupt(running_->handle());
}

bool DatabaseService::CheckStop::stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

bool DatabaseService::CheckStop::checking() const {
    const std::lock_guard lock(mutex_);
    return running_ != nullptr;
}

void DatabaseService::refuseWrites(const std::string& sentence, int checkedFile) {
    if (checkedFile != replaced_.load() || sentence.empty()) return;
    // Nothing copies the log into a damaged file any more, neither the thread nor the closing.
    if (checkpointer_) checkpointer_->close();
    db().checkpointOnClose(false);
    db().refuseWrites(sentence);
}

const std::string& DatabaseService::writeRefusal() const {
    static const std::string none;
    return db_ ? db_->writeRefusal() : none;
}

void DatabaseService::requireWritable() const {
    if (const std::string& sentence = writeRefusal(); !sentence.empty()) throw FormatException(sentence);
}

int DatabaseService::onReplacingFile(std::function<void()> closeOtherConnections, std::function<void()> fileReplaced) {
    replacingListeners_.push_back({nextReplacingListener_, std::move(closeOtherConnections), std::move(fileReplaced)});
    return nextReplacingListener_++;
}

void DatabaseService::removeReplacingListener(int listener) {
    std::erase_if(replacingListeners_, [listener](const auto& entry) { return entry.number == listener; });
}

void DatabaseService::seed() { DatabaseSeed::run(db()); }

SqliteConnection& DatabaseService::db() {
    if (!db_) throw std::logic_error("DatabaseService: the database connection is closed");
    return *db_;
}

std::function<SqliteConnection&()> DatabaseService::connectionProvider() {
    return [this]() -> SqliteConnection& { return db(); };
}

int DatabaseService::schemaVersion() {
    const auto version = db().scalar("PRAGMA user_version").toInt();
    return version ? static_cast<int>(*version) : 0;
}

fs::path DatabaseService::cacheFolder() const { return fs::path(directory_) / "cache"; }

std::string DatabaseService::cacheDirectory() const {
    const fs::path folder = cacheFolder();
    makePrivateFolder(folder);
    return folder.string();
}

fs::path DatabaseService::ensureBackupFolder() const {
    const fs::path folder = fs::path(directory_) / "backups";
    makePrivateFolder(folder);
    return folder;
}

std::string DatabaseService::backupSync(const std::string& prefix, TakenName taken) {
    const fs::path folder = ensureBackupFolder();
    const std::tm local = localTime(AppClock().now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
    const std::string name = prefix + "-" + stamp;
    int attempt = 1;
    const auto candidate = [&] {
        return folder / (attempt == 1 ? name + ".db" : name + "-" + std::to_string(attempt) + ".db");
    };
    const auto nameTaken = [] { return SqliteError("output file already exists", SQLITE_ERROR); };
    fs::path target = candidate();
    while (fs::exists(target)) {
        if (taken == TakenName::refuse) throw nameTaken();
        ++attempt;
        target = candidate();
    }

    // VACUUM INTO accepts an existing file only when it is empty: it writes into a fresh private
    // (0600) temporary file, which is then linked to its name. Unlike a rename, the link never
    // replaces a backup that appeared under that name in the meantime.
    std::string temporary = (folder / (kUnfinishedBackupPrefix + name + ".db.XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throwErrno("cannot create a backup file", temporary);
    ::close(fd);
    try {
        // A damaged file is copied as it is: VACUUM would stop at the damage, and the copy is the
        // owner's only record of what it still holds.
        if (writeRefusal().empty()) {
            db().execute("VACUUM INTO ?", {temporary});
        } else {
            copyPages(path_, temporary);
        }
        while (::link(temporary.c_str(), target.c_str()) != 0) {
            if (errno != EEXIST) throwErrno("cannot name the backup file", target);
            if (taken == TakenName::refuse) throw nameTaken();
            ++attempt;
            target = candidate();
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return target.string();
}

void DatabaseService::beginLevel(int depth) {
    if (depth == 0) {
        db().begin();
    } else {
        db().execute("SAVEPOINT " + savepointName(depth));
    }
}

void DatabaseService::commitLevel(int depth) {
    if (depth == 0) {
        db().commit();
    } else {
        db().execute("RELEASE " + savepointName(depth));
    }
}

void DatabaseService::rollbackLevel(int depth) {
    SqliteConnection& connection = db();
    // Already rolled back by SQLite itself: nothing is left to undo at any level.
    if (connection.autocommit()) return;
    if (depth == 0) {
        connection.execute("ROLLBACK");
    } else {
        connection.execute("ROLLBACK TO " + savepointName(depth));
        connection.execute("RELEASE " + savepointName(depth));
    }
}

}  // namespace kavro
