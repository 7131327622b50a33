#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_file;

namespace kavro {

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
// every page written. So once the log holds `pagesBeforeRestart` pages the thread chases its end,
// trying again right after each commit, when the writer is most likely between two transactions:
// it copies what it can while nobody waits for it (a passive checkpoint, which stops at the oldest
// reader's snapshot), and once a copy has reached the end it saw and `framesCopiedHeld` frames at
// most have been committed since, it copies those holding the writer off. That is a restarting
// checkpoint on a connection without a busy handler: it takes the write lock only when it is free
// at once, waits for no reader, and lets go as soon as that copy and its flush to disk are done,
// whole or not; it tells whether a reader was still in the log. A write begun meanwhile waits for
// those few frames alone. A reader of an older snapshot is never waited for: while it holds it the
// log grows, and once it lets go the chase copies the rest and a later commit starts the log over.
// Once a commit has started it over, the thread cuts the file back to `bytesKept`,
// `bytesCutAtOnce` at a time, each cut right after a commit, holding the write lock if it is free
// at once; SQLite's own cut, made by that commit, took it a tenth of a second or more after a
// long log. What a copy short of the log's end wrote into the file is flushed to disk by the
// thread every `framesFlushedTogether` frames, so that the flush of the copy that reaches the
// end, held or not, is a small one.
//
// The thread has a connection of its own to the file, opened when the first checkpoint is due;
// `close` ends it before the file is replaced, and the next `watch` lets it open again.
class WalCheckpointer {
public:
    // SQLite's own threshold.
    static constexpr int pagesBeforeCheckpoint = 1000;
    // About 16 MB at SQLite's page size of 4 KiB.
    static constexpr int pagesBeforeRestart = 4 * pagesBeforeCheckpoint;
    // The most frames copied while the writer is held off: a millisecond or two of copying and
    // flushing on a common disk.
    static constexpr int framesCopiedHeld = 64;
    static constexpr long long bytesKept = 16LL << 20;
    // What one cut takes off the file, holding the writer off: a millisecond or two.
    static constexpr long long bytesCutAtOnce = 4LL << 20;
    // The most frames a copy short of the log's end leaves unflushed: some milliseconds of
    // writing scattered pages on a common disk.
    static constexpr int framesFlushedTogether = 256;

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
    // One cut of `bytesCutAtOnce` at most, holding the write lock if it is free at once; false
    // when it failed.
    bool cutOnce(sqlite3_file& file, sqlite3_file& log);
    // The size the log's file of `size` bytes may be cut to: `bytesKept`, or the end of the log's
    // last frame if that is further; `size` when that cannot be told.
    std::int64_t cutTo(sqlite3_file& file, std::int64_t size) const;
    bool interrupted() const;

    const std::string path_;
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
    int made_ = 0;
    // The commits made so far, and the frames in the log after the last one, as it tells.
    std::uint64_t commits_ = 0;
    std::atomic<int> committed_{0};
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
