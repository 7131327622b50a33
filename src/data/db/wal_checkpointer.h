#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace kavro {

class SqliteConnection;

// Copies the write-ahead log back into the database file on a thread of its own, so that a commit
// never waits for that copy and its flush to disk: SQLite would otherwise make the commit that
// brings the log past a thousand pages do it, which on a big file and a busy disk holds the
// window for half a second or more.
//
// A commit that leaves a thousand pages or more in the log asks for a checkpoint. The log starts
// over at a commit whose transaction began after a checkpoint had copied it whole, when no reader
// is still in it. Through an unbroken run of commits that never happens by itself: each copy ends
// while the next transaction is already under way, and the log grows by every page written. So
// once the log holds `pagesBeforeRestart` pages the thread holds the writer off between two of its
// transactions (takes the write lock on a second connection of its own) while it copies the rest.
// A reader of an older snapshot holds that copy back; the writer waits for it a little, the longer
// the further the log has grown (a quarter of a second at the most), and otherwise a later round
// tries again. A reader still in the log when the writer goes on also puts the start over off to
// a later round. The commit that starts the log over cuts the file back to `bytesKept`.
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
    static int waitForWriter(void* self, int tries);
    void loop();
    void open();
    // Copies what it can; true when it ran.
    bool checkpoint();

    const std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable closed_;
    sqlite3* watched_ = nullptr;
    bool due_ = false;
    bool closing_ = false;
    bool stopping_ = false;
    bool running_ = false;
    int made_ = 0;
    // Worker only, except that it is interrupted and replaced under the mutex.
    std::unique_ptr<SqliteConnection> connection_;
    // Holds the writer off while the rest of a long log is copied; worker only, like connection_.
    std::unique_ptr<SqliteConnection> gate_;
    std::chrono::steady_clock::time_point writerWaitEnds_;  // worker only
    std::thread worker_;
};

}  // namespace kavro
