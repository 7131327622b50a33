#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_file;

namespace kavro {

class LogRestartGate;
class SqliteConnection;

// Copies the write-ahead log back into the database file on a thread of its own, so that a commit
// never waits for that copy and its flush to disk: SQLite would otherwise make the commit that
// brings the log past a thousand pages do it, which on a big file and a busy disk holds the
// window for half a second or more.
//
// A commit that leaves a thousand pages or more in the log asks for a checkpoint. The log starts
// over at a writer's first frame only when a checkpoint had copied it whole before that writer's
// transaction began, and no reader is still in it (one that began once it was copied whole reads
// the file alone and does not hold it). Through an unbroken run of commits that never happens by
// itself: each copy ends while the next transaction is already under way, and the log grows by
// every page written. So once the log holds `pagesBeforeRestart` pages the thread chases its end
// right after each commit, copying what it can while nobody waits for it (a passive checkpoint,
// which stops at the oldest reader's snapshot); and once a copy has come within
// `framesCopiedOnCommit` frames of the end, the committing thread copies the rest itself, right
// after its commit and before its next transaction, which then starts the log over: a passive
// checkpoint on its own connection, which waits for nobody and gives up at once while the thread
// is copying. The program's background readers let the log start over (LogRestartGate). A reader
// of an older snapshot is never waited for: while it holds it the log grows, and once it lets go
// the chase copies the rest and a commit starts the log over. The writer never waits for a copy.
//
// The log's file is cut back to `bytesKept`, `bytesCutAtOnce` at a time, by the thread once the
// writer has been quiet for a moment, holding the write lock if it is free at once, for a few
// milliseconds and then not for a while, so that a write begun meanwhile gets it: a cut gives
// blocks back to the disk, which on some disks takes tens of milliseconds, and SQLite's own cut,
// made by the commit that starts the log over, took it a tenth of a second or more after a long
// log. A long log that no commit has started over is copied whole by the thread then, the write
// lock taken only if it is free at once, so that the next commit starts it over. What a copy
// short of the log's end wrote into the file is flushed to disk by the thread every
// `framesFlushedTogether` frames, so that the flush of the copy that reaches the end is a small
// one.
//
// The thread has a connection of its own to the file, opened when the first checkpoint is due;
// `close` ends it before the file is replaced, and the next `watch` lets it open again.
class WalCheckpointer {
public:
    // SQLite's own threshold.
    static constexpr int pagesBeforeCheckpoint = 1000;
    // About 16 MB at SQLite's page size of 4 KiB.
    static constexpr int pagesBeforeRestart = 4 * pagesBeforeCheckpoint;
    static constexpr long long bytesKept = 16LL << 20;
    // What one cut takes off the file, holding the write lock.
    static constexpr long long bytesCutAtOnce = 1LL << 20;
    // The most frames a copy short of the log's end leaves unflushed: some milliseconds of
    // writing scattered pages on a common disk.
    static constexpr int framesFlushedTogether = 256;
    // The most frames the committing thread copies itself, right after its commit, once a copy has
    // come that near the end of a long log: a millisecond or two.
    static constexpr int framesCopiedOnCommit = 256;
    // Copied that near the end of a long log, the background readers let it start over.
    static constexpr int framesNearTheEnd = 2048;

    explicit WalCheckpointer(std::string path);
    // Interrupts a checkpoint under way; what it had copied stays copied.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the checkpoints of the commits made on `connection`, the program's one writing
    // connection to the file; it must stay open until `close`, or until this object goes.
    void watch(SqliteConnection& connection);
    // Interrupts a checkpoint under way, closes the thread's connection and returns once it is
    // closed; nothing opens it again before the next `watch`.
    void close();
    // The checkpoints made so far.
    int checkpointsMade() const;

private:
    static int onCommit(void* self, sqlite3* db, const char* database, int pages);
    // On the committing thread, between two of its transactions.
    void finishCopy(sqlite3* db);
    // A checkpoint of the mode on the connection, which tells how far it copied (`copiedTo_`)
    // unless the log started over meanwhile; SQLite's result.
    int checkpointOn(sqlite3* db, int mode, int& logged, int& copied);
    void loop();
    void open();
    // Copies what it can; true when it ran.
    bool checkpoint();
    // One checkpoint of the mode, with the frames in the log and those copied: SQLITE_OK, or
    // SQLITE_BUSY when it could not take the write lock or copy to the end; -1 when it failed or
    // was interrupted.
    int copy(int mode, int& logged, int& copied);
    // Cuts the log's file back to `bytesKept`, a cut right after each commit for a while; true
    // when it is back, false when some is left for the next round.
    bool cutBack();
    // Cuts of `bytesCutAtOnce` for a few milliseconds, holding the write lock if it is free at
    // once: 1 when it cut, 0 when the lock was taken, -1 when it failed.
    int cutOnce(sqlite3_file& file, sqlite3_file& log);
    // The size the log's file of `size` bytes may be cut to: `bytesKept`, or the end of the log's
    // last frame if that is further; `size` when that cannot be told.
    std::int64_t cutTo(sqlite3_file& file, std::int64_t size) const;
    bool interrupted() const;
    // The last copy reached the log's end as it was at most `frames` frames ago.
    bool copiedWithin(int frames) const;

    const std::string path_;
    const std::shared_ptr<LogRestartGate> restartGate_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable closed_;
    sqlite3* watched_ = nullptr;
    bool due_ = false;
    bool closing_ = false;
    bool stopping_ = false;
    bool running_ = false;
    // The log's file is to be cut back still: the next commit asks for a round.
    bool cutDue_ = false;
    // And it can be cut now, but the writer was busy: the thread tries again once it is quiet.
    bool cutWhenQuiet_ = false;
    std::chrono::steady_clock::time_point lastCommit_;
    // The last hold of the write lock for a cut.
    std::chrono::steady_clock::time_point lastCut_;
    int made_ = 0;
    // The commits made so far, and the frames in the log after the last one, as it tells.
    std::uint64_t commits_ = 0;
    std::atomic<int> committed_{0};
    // The frames of the log the last copy reached.
    std::atomic<int> copiedTo_{0};
    // The times the log has started over, as the commits tell.
    std::atomic<std::uint64_t> startsOver_{0};
    // Worker only, except that it is interrupted and replaced under the mutex.
    std::unique_ptr<SqliteConnection> connection_;
    // The frames of the log copied into the file and flushed to disk; worker only.
    int flushedTo_ = 0;
    // The file's page size, and the sizes of the log's header and of a frame's header.
    std::int64_t pageSize_ = 4096;
    static constexpr std::int64_t walHeaderBytes = 32;
    static constexpr std::int64_t frameHeaderBytes = 24;
    std::thread worker_;
};

}  // namespace kavro
