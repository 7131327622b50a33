#include "data/db/wal_checkpointer.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

namespace {

constexpr std::chrono::milliseconds pause{100};
// How long a round waits for the writer's transaction to end before it leaves the rest to the next.
constexpr std::chrono::milliseconds writerWait{1000};
// How long the writer, held off, waits for the readers of older snapshots: a few frames' worth at
// the mark, and a twentieth of a second more for every 4 MB past it, so that a reader that holds
// its snapshot for longer (the search index catching up on many product saves holds one for
// about 200 ms) is waited for before the log passes 32 MB; never long enough to come near the
// writer's own busy timeout (five seconds), past which its commit would fail. The wait ends as
// soon as the copy is whole, so without such a reader the writer waits for the copy alone.
constexpr std::chrono::milliseconds readerWait{20};
constexpr std::chrono::milliseconds readerWaitPerThousandPages{50};
constexpr std::chrono::milliseconds readerWaitMost{250};
constexpr std::chrono::microseconds writerStep{100};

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
    // The commit that starts the log over cuts the file back; without a limit it keeps the size of
    // the longest log it ever held until the program closes.
    connection.exec("PRAGMA journal_size_limit = " + std::to_string(bytesKept));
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
    {
        std::lock_guard lock(checkpointer->mutex_);
        if (checkpointer->closing_ || pages < pagesBeforeCheckpoint) return SQLITE_OK;
        checkpointer->due_ = true;
    }
    checkpointer->wake_.notify_all();
    return SQLITE_OK;
}

void WalCheckpointer::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || closing_ || due_; });
        if (stopping_ || closing_) {
            gate_.reset();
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
    auto gate = std::make_unique<SqliteConnection>(path_, SqliteConnection::Mode::readWrite);
    gate->checkpointOnClose(false);
    sqlite3_busy_handler(gate->handle(), &WalCheckpointer::waitForWriter, this);
    const std::lock_guard lock(mutex_);
    connection_ = std::move(opened);
    gate_ = std::move(gate);
    // Asked to close while it opened: the file may be about to be replaced.
    if (closing_ || stopping_) throw SqliteError("closing", SQLITE_INTERRUPT);
}

bool WalCheckpointer::checkpoint() {
    sqlite3* const db = connection_->handle();
    int logged = 0;
    int copied = 0;
    // Passive: neither the writer nor the readers wait for it; frames a reader still needs are
    // copied at a later one.
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK) return false;
    if (logged < pagesBeforeRestart) return true;
    writerWaitEnds_ = std::chrono::steady_clock::now() + writerWait;
    try {
        gate_->exec("BEGIN IMMEDIATE");
    } catch (const SqliteError&) {
        return true;  // the writer's transaction went on, or closing
    }
    // What the commits since the first copy added. A reader that took its snapshot before the
    // last of them holds it back: it is given a moment to end, the writer waiting meanwhile, and
    // a longer one the further the log has grown past the mark.
    const auto readersEnd =
        std::chrono::steady_clock::now() +
        std::min(readerWaitMost,
                 readerWait + readerWaitPerThousandPages * ((logged - pagesBeforeRestart) / pagesBeforeCheckpoint));
    while (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK &&
           copied < logged && std::chrono::steady_clock::now() < readersEnd) {
        std::this_thread::sleep_for(writerStep);
    }
    try {
        gate_->exec("ROLLBACK");
    } catch (const SqliteError&) {
        // Closing lets go of the write lock whatever happened; the next round opens again.
        const std::lock_guard lock(mutex_);
        gate_.reset();
        connection_.reset();
    }
    return true;
}

int WalCheckpointer::waitForWriter(void* self, int) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    {
        const std::lock_guard lock(checkpointer->mutex_);
        if (checkpointer->closing_ || checkpointer->stopping_) return 0;
    }
    if (std::chrono::steady_clock::now() >= checkpointer->writerWaitEnds_) return 0;
    // Short steps: through a run of commits the write lock is free only between two of them.
    std::this_thread::sleep_for(writerStep);
    return 1;
}

}  // namespace kavro
