#include "data/db/wal_checkpointer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <sqlite3.h>

#include "data/db/log_restart_gate.h"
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
// How long the writer has been quiet before the log's file is cut back.
constexpr std::chrono::milliseconds quietBeforeCut{200};
// How long the write lock is held for cuts at most, a slow disk's one cut apart, and the gap after:
// longer than the 100 ms a write waiting for the lock sleeps at most between two tries.
constexpr std::chrono::milliseconds longestCut{5};
constexpr std::chrono::milliseconds gapAfterCut{150};

}  // namespace

WalCheckpointer::WalCheckpointer(std::string path) : path_(std::move(path)), restartGate_(LogRestartGate::of(path_)) {
    worker_ = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer() {
    restartGate_->nearStartingOver(false);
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
    restartGate_->nearStartingOver(false);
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

int WalCheckpointer::onCommit(void* self, sqlite3* db, const char* database, int pages) {
    // An attached file's log is its own connection's business.
    if (std::string_view(database) != "main") return SQLITE_OK;
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pages < checkpointer->committed_.exchange(pages)) {
        // Started over: what a copy reached is of the log before.
        ++checkpointer->startsOver_;
        checkpointer->copiedTo_ = 0;
    }
    {
        std::lock_guard lock(checkpointer->mutex_);
        ++checkpointer->commits_;
        checkpointer->lastCommit_ = std::chrono::steady_clock::now();
        if (!checkpointer->closing_ && (pages >= pagesBeforeCheckpoint || checkpointer->cutDue_)) {
            checkpointer->due_ = true;
        }
    }
    // Also to a chase of the log's end, which tries as soon as a commit has ended.
    checkpointer->wake_.notify_all();
    if (pages >= pagesBeforeRestart) checkpointer->finishCopy(db);
    // Nearly copied whole, a long log starts over at a commit once no reader is in it.
    checkpointer->restartGate_->nearStartingOver(pages >= pagesBeforeRestart &&
                                                 checkpointer->copiedWithin(framesNearTheEnd));
    return SQLITE_OK;
}

void WalCheckpointer::finishCopy(sqlite3* db) {
    // Nothing copied in this log yet, or too much committed since for one commit to copy.
    if (!copiedWithin(framesCopiedOnCommit)) return;
    int logged = 0;
    int copied = 0;
    // Busy: the thread is copying, or a reader kept this one from the end; the next commit tries
    // again.
    checkpointOn(db, SQLITE_CHECKPOINT_PASSIVE, logged, copied);
}

int WalCheckpointer::checkpointOn(sqlite3* db, int mode, int& logged, int& copied) {
    const std::uint64_t log = startsOver_.load();
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", mode, &logged, &copied);
    if ((rc == SQLITE_OK || rc == SQLITE_BUSY) && copied >= 0 && startsOver_.load() == log) copiedTo_ = copied;
    return rc;
}

void WalCheckpointer::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A file left to cut back is seen to once the writer has been quiet, commits or none.
        if (cutWhenQuiet_ && !due_ &&
            !wake_.wait_until(lock, std::max(lastCommit_ + quietBeforeCut, lastCut_ + gapAfterCut),
                              [this] { return stopping_ || closing_ || due_; })) {
            due_ = true;
        }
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
        // that the next commit starts it over. A long log is chased on at once.
        wake_.wait_for(lock, pause,
                       [this] { return stopping_ || closing_ || committed_.load() >= pagesBeforeRestart; });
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
    const int rc = checkpointOn(connection_->handle(), mode, logged, copied);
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

bool WalCheckpointer::copiedWithin(int frames) const {
    const int copied = copiedTo_.load();
    const int pages = committed_.load();
    // More copied than there is: the log has started over since.
    return copied > 0 && copied <= pages && pages - copied <= frames;
}

bool WalCheckpointer::checkpoint() {
    int logged = 0;
    int copied = 0;
    // Passive: neither the writer nor the readers wait for it; frames a reader still needs are
    // copied at a later one.
    if (copy(SQLITE_CHECKPOINT_PASSIVE, logged, copied) < 0) return false;
    const auto chaseEnds = std::chrono::steady_clock::now() + chaseTime;
    std::unique_lock lock(mutex_);
    while (committed_.load() >= pagesBeforeRestart && std::chrono::steady_clock::now() < chaseEnds) {
        const std::uint64_t seen = commits_;
        wake_.wait_for(lock, chaseStep, [&] { return commits_ != seen || stopping_ || closing_; });
        if (stopping_ || closing_) break;
        // Caught up, the committing thread copies the few frames of each commit itself; a copy
        // here would only keep it from doing so. Without a commit the thread copies them.
        if (commits_ != seen && copiedWithin(framesCopiedOnCommit)) continue;
        lock.unlock();
        const int done = copy(SQLITE_CHECKPOINT_PASSIVE, logged, copied);
        lock.lock();
        if (done < 0) break;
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
    std::unique_lock lock(mutex_);
    cutWhenQuiet_ = false;
    bool restartTried = false;
    for (;;) {
        // Read without the lock, the log's end only tells whether there is anything to cut yet.
        sqlite3_int64 size = 0;
        if (log->pMethods->xFileSize(log, &size) != SQLITE_OK) return false;
        if (size <= bytesKept) return true;
        // Only while the writer is quiet: a cut gives blocks back to the disk, which some disks
        // take their time over, and a write begun meanwhile waits for it.
        if (std::chrono::steady_clock::now() - lastCommit_ < quietBeforeCut) {
            cutWhenQuiet_ = true;
            return false;
        }
        if (stopping_ || closing_) return false;
        if (cutTo(*file, size) >= size) {
            // The log has not started over since it grew long, and no commit comes to start it
            // over: the thread copies it whole, the last few frames with the write lock if it is
            // free at once, so that the next commit does, unless a reader is still in the log.
            // Tried again once the writer is quiet again, or after a commit.
            if (restartTried) return false;
            restartTried = true;
            lock.unlock();
            int logged = 0;
            int copied = 0;
            int done = copy(SQLITE_CHECKPOINT_PASSIVE, logged, copied);
            if (done >= 0) done = copied == logged ? copy(SQLITE_CHECKPOINT_RESTART, logged, copied) : SQLITE_BUSY;
            lock.lock();
            if (done < 0) return false;
            if (done != SQLITE_OK) {
                cutWhenQuiet_ = true;
                return false;
            }
            continue;
        }
        // One hold of the write lock at a time, and then a gap longer than a waiting write's
        // longest sleep, so that a write begun meanwhile gets the lock before the next cut; the
        // writer, held off, makes no commit that would tell the thread it is busy again.
        if (std::chrono::steady_clock::now() - lastCut_ < gapAfterCut) {
            cutWhenQuiet_ = true;
            return false;
        }
        lock.unlock();
        const int cut = cutOnce(*file, *log);
        lock.lock();
        lastCut_ = std::chrono::steady_clock::now();
        if (cut < 0) return false;
        cutWhenQuiet_ = true;
        return false;
    }
}

int WalCheckpointer::cutOnce(sqlite3_file& file, sqlite3_file& log) {
    sqlite3* handle = connection_->handle();
    // The write lock if it is free, or nothing this time. Nobody writes the log or its index
    // while it is held, and no reader's snapshot reaches past the log's last frame.
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
    // Cuts of `bytesCutAtOnce` for a few milliseconds at most: one alone where the disk is slow.
    const auto held = std::chrono::steady_clock::now();
    bool cut = true;
    sqlite3_int64 size = 0;
    while (cut && log.pMethods->xFileSize(&log, &size) == SQLITE_OK) {
        const std::int64_t to = std::max<std::int64_t>(cutTo(file, size), size - bytesCutAtOnce);
        if (to >= size) break;
        cut = log.pMethods->xTruncate(&log, to) == SQLITE_OK;
        if (std::chrono::steady_clock::now() - held >= longestCut) break;
    }
    if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return -1;
    }
    return cut ? 1 : -1;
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
