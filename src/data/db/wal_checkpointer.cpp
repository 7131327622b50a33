#include "data/db/wal_checkpointer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

namespace {

constexpr std::chrono::milliseconds pause{100};
// How long a round chases the end of a long log: past it a reader is holding the copy back, and
// the next commit asks again.
constexpr std::chrono::milliseconds chaseTime{1000};
// The longest a chase waits for a commit before it tries again.
constexpr std::chrono::milliseconds chaseStep{5};

}  // namespace

WalCheckpointer::WalCheckpointer(std::string path) : path_(std::move(path)) {
    worker_ = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (watched_) sqlite3_wal_hook(watched_, nullptr, nullptr);
        watched_ = nullptr;
        if (running_ && connection_) sqlite3_interrupt(connection_->handle());
    }
    wake_.notify_all();
    worker_.join();
}

void WalCheckpointer::watch(SqliteConnection& connection) {
    // The commit that starts the log over would cut the file back itself, taking a tenth of a
    // second or more after a long log; the thread cuts it back instead (see cutBack).
    connection.exec("PRAGMA journal_size_limit = -1");
    std::lock_guard lock(mutex_);
    closing_ = false;
    watched_ = connection.handle();
    // Replaces SQLite's own checkpoint after a commit, which runs on the committing thread.
    sqlite3_wal_hook(watched_, &WalCheckpointer::onCommit, this);
}

void WalCheckpointer::close() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    due_ = false;
    if (watched_) sqlite3_wal_hook(watched_, nullptr, nullptr);
    watched_ = nullptr;
    if (running_ && connection_) sqlite3_interrupt(connection_->handle());
    wake_.notify_all();
    closed_.wait(lock, [this] { return !running_ && connection_ == nullptr; });
}

int WalCheckpointer::checkpointsMade() const {
    std::lock_guard lock(mutex_);
    return made_;
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char* database, int pages) {
    // An attached file's log is its own connection's business.
    if (std::string_view(database) != "main") return SQLITE_OK;
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    checkpointer->committed_ = pages;
    {
        std::lock_guard lock(checkpointer->mutex_);
        ++checkpointer->commits_;
        if (!checkpointer->closing_ && (pages >= pagesBeforeCheckpoint || checkpointer->cutDue_)) {
            checkpointer->due_ = true;
        }
    }
    // Also to a chase of the log's end, which tries as soon as a commit has ended.
    checkpointer->wake_.notify_all();
    return SQLITE_OK;
}

void WalCheckpointer::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || closing_ || due_; });
        if (stopping_ || closing_) {
            connection_.reset();
            closed_.notify_all();
            if (stopping_) return;
            wake_.wait(lock, [this] { return stopping_ || (!closing_ && due_); });
            continue;
        }
        due_ = false;
        running_ = true;
        bool made = false;
        lock.unlock();
        try {
            if (!connection_) open();
            made = checkpoint();
        } catch (const SqliteError&) {
            // Not opened, or closing: the next commit past the threshold asks again.
        }
        lock.lock();
        running_ = false;
        if (made) ++made_;
        closed_.notify_all();
        // Through a run of commits, one every tenth of a second rather than one after each, each
        // with its flush of the file; the one after the run's last commit copies the whole log, so
        // that the next commit starts it over.
        wake_.wait_for(lock, pause, [this] { return stopping_ || closing_; });
    }
}

void WalCheckpointer::open() {
    auto opened = std::make_unique<SqliteConnection>(path_, SqliteConnection::Mode::readWrite);
    // Its checkpoints are the ones asked for: closing, it leaves the log to the program's
    // connection, which knows whether the file may take it.
    opened->checkpointOnClose(false);
    // A checkpoint copies frames without the page cache.
    opened->exec("PRAGMA cache_size = -256");
    pageSize_ = opened->scalar("PRAGMA page_size").integer();
    const std::lock_guard lock(mutex_);
    connection_ = std::move(opened);
    // Asked to close while it opened: the file may be about to be replaced.
    if (closing_ || stopping_) throw SqliteError("closing", SQLITE_INTERRUPT);
}

int WalCheckpointer::copy(int mode, int& logged, int& copied) {
    const int rc = sqlite3_wal_checkpoint_v2(connection_->handle(), "main", mode, &logged, &copied);
    // Busy is no failure: the writer was in a transaction (a full checkpoint then copies
    // passively), or a reader's snapshot kept the copy from the end.
    if ((rc != SQLITE_OK && rc != SQLITE_BUSY) || logged < 0 || interrupted()) return -1;
    // SQLite flushes the file only when a copy reaches the end of the log. Copies that stop short
    // of it, at a reader's snapshot or behind a run of commits, leave the pages they wrote to the
    // system's cache, thousands of them scattered over a big file, for the flush of the copy
    // that reaches the end, which may be the one holding the writer off: it then held it for
    // tens of milliseconds rather than one or two. So the thread flushes them itself, a few
    // hundred frames at a time, while nobody waits for it.
    if (copied < flushedTo_) flushedTo_ = 0;  // the log has started over since
    if (copied == logged) {
        flushedTo_ = copied;
    } else if (copied - flushedTo_ >= framesFlushedTogether) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(connection_->handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
            file == nullptr || file->pMethods == nullptr ||
            file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK) {
            return -1;
        }
        flushedTo_ = copied;
    }
    return rc;
}

bool WalCheckpointer::interrupted() const {
    const std::lock_guard lock(mutex_);
    return closing_ || stopping_;
}

bool WalCheckpointer::checkpoint() {
    int logged = 0;
    int copied = 0;
    // Passive: neither the writer nor the readers wait for it; frames a reader still needs are
    // copied at a later one.
    if (copy(SQLITE_CHECKPOINT_PASSIVE, logged, copied) < 0) return false;
    const auto chaseEnds = std::chrono::steady_clock::now() + chaseTime;
    std::unique_lock lock(mutex_);
    bool held = false;
    while (logged >= pagesBeforeRestart && std::chrono::steady_clock::now() < chaseEnds) {
        // The writer is held off only for the last few frames: those of the commits made since
        // a copy that no reader kept from the end of the log it saw (a commit that has just ended
        // may not be in its count yet). Otherwise, and whenever the writer is in a transaction,
        // the restarting checkpoint copies as the passive one does.
        bool few = copied == logged && committed_.load() - copied <= framesCopiedHeld;
        // Right after a copy that reached the end the few frames are tried at once, before more
        // commits come; otherwise, and after a try, the next one waits for a commit, right after
        // which the writer is most likely between two transactions.
        if (!few || held) {
            const std::uint64_t seen = commits_;
            wake_.wait_for(lock, chaseStep, [&] { return commits_ != seen || stopping_ || closing_; });
            few = copied == logged && committed_.load() - copied <= framesCopiedHeld;
        }
        lock.unlock();
        held = few;
        const int done = copy(few ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE, logged, copied);
        lock.lock();
        if (done < 0) break;
        // Copied whole with the writer held off, and no reader left in the log: the next commit
        // starts it over. Busy with the log copied whole, a reader was still in it; the next
        // commit starts it over only if that reader has gone by then, and the chase goes on.
        if (few && done == SQLITE_OK) break;
    }
    lock.unlock();
    const bool cut = cutBack();
    lock.lock();
    cutDue_ = !cut;
    return true;
}

bool WalCheckpointer::cutBack() {
    sqlite3* handle = connection_->handle();
    sqlite3_file* file = nullptr;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr ||
        sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
        log->pMethods == nullptr) {
        return true;  // no log open
    }
    const auto cutEnds = std::chrono::steady_clock::now() + chaseTime;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Read without the lock, the log's end only tells whether there is anything to cut yet:
        // not before the commit that starts the log over, nor while a reader keeps it growing.
        sqlite3_int64 size = 0;
        if (log->pMethods->xFileSize(log, &size) != SQLITE_OK) return false;
        if (size <= bytesKept) return true;
        if (cutTo(*file, size) >= size || std::chrono::steady_clock::now() >= cutEnds) return false;
        // Right after a commit, when the writer is most likely between two transactions.
        const std::uint64_t seen = commits_;
        wake_.wait_for(lock, chaseStep, [&] { return commits_ != seen || stopping_ || closing_; });
        if (stopping_ || closing_) return false;
        lock.unlock();
        const bool cut = cutOnce(*file, *log);
        lock.lock();
        if (!cut) return false;
    }
}

bool WalCheckpointer::cutOnce(sqlite3_file& file, sqlite3_file& log) {
    sqlite3* handle = connection_->handle();
    // The write lock if it is free, or nothing this time. Nobody writes the log or its index
    // while it is held, and no reader's snapshot reaches past the log's last frame.
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return true;
    bool cut = true;
    sqlite3_int64 size = 0;
    if (log.pMethods->xFileSize(&log, &size) == SQLITE_OK) {
        const std::int64_t to = std::max<std::int64_t>(cutTo(file, size), size - bytesCutAtOnce);
        if (to < size) cut = log.pMethods->xTruncate(&log, to) == SQLITE_OK;
    }
    if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return cut;
}

std::int64_t WalCheckpointer::cutTo(sqlite3_file& file, std::int64_t size) const {
    // The log's last valid frame, as the header of its index in shared memory tells it: SQLite's
    // documented layout, two copies of a 48-byte header, each with a byte at 12 telling it is set
    // up and the frame at 16. Anything unclear leaves the file whole.
    volatile void* index = nullptr;
    if (file.pMethods->iVersion < 2 || file.pMethods->xShmMap(&file, 0, 32 * 1024, 0, &index) != SQLITE_OK ||
        index == nullptr) {
        return size;
    }
    unsigned char header[96];
    for (std::size_t i = 0; i < sizeof header; ++i) header[i] = static_cast<volatile unsigned char*>(index)[i];
    std::uint32_t frames = 0;
    std::uint32_t again = 0;
    std::memcpy(&frames, header + 16, sizeof frames);
    std::memcpy(&again, header + 48 + 16, sizeof again);
    if (header[12] == 0 || header[48 + 12] == 0 || frames != again) return size;
    const std::int64_t used = walHeaderBytes + static_cast<std::int64_t>(frames) * (frameHeaderBytes + pageSize_);
    return std::min(size, std::max<std::int64_t>(bytesKept, used));
}

}  // namespace kavro
