#include "ui/view_models/background_reads.h"

#include <QEventLoop>
#include <algorithm>

#include <sqlite3.h>

#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"

namespace kavro {

BackgroundReads::BackgroundReads(DatabaseService& database, QObject* parent) : QObject(parent), database_(database) {
    // A restore must not replace the file under the worker's open connection, and the reads
    // queued meanwhile wait for it to end: they would otherwise open the file being replaced.
    replacingListener_ = database_.onReplacingFile(
        [this] {
            std::unique_lock lock(mutex_);
            closeRequested_ = true;
            paused_ = true;
            if (runningGivesWay_) giveWay_ = true;
            wake_.notify_all();
            quiet_.wait(lock, [this] { return !closeRequested_; });
        },
        [this] {
            {
                std::lock_guard lock(mutex_);
                paused_ = false;
            }
            wake_.notify_all();
        });
    worker_ = std::thread([this] { workerLoop(); });
}

BackgroundReads::~BackgroundReads() {
    database_.removeReplacingListener(replacingListener_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        if (runningGivesWay_) giveWay_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundReads::enqueue(Job job, bool givesWay) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), givesWay});
        if (runningGivesWay_ && !givesWay) giveWay_ = true;
    }
    wake_.notify_all();
}

void BackgroundReads::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || closeRequested_ || (!paused_ && !jobs_.empty()); });
        if (closeRequested_) {
            closeReader();
            closeRequested_ = false;
            quiet_.notify_all();
            continue;
        }
        if (stopping_) break;
        // Reads that give way wait for every other one queued.
        auto next = std::find_if(jobs_.begin(), jobs_.end(), [](const Queued& queued) { return !queued.givesWay; });
        if (next == jobs_.end()) next = jobs_.begin();
        Queued queued = std::move(*next);
        jobs_.erase(next);
        busy_ = true;
        runningGivesWay_ = queued.givesWay;
        giveWay_ = false;
        gaveWay_ = false;
        lock.unlock();
        KavroRepository* repository = nullptr;
        std::exception_ptr openError;
        try {
            repository = &readerRepository();
        } catch (...) {
            closeReader();
            openError = std::current_exception();
        }
        if (queued.givesWay && repository) sqlite3_progress_handler(reader_->db().handle(), 500, &progress, this);
        const bool finished = queued.job(repository, openError);
        if (reader_) sqlite3_progress_handler(reader_->db().handle(), 0, nullptr, nullptr);
        lock.lock();
        runningGivesWay_ = false;
        // Ahead of the reads that give way queued since, behind every other.
        if (!finished) jobs_.push_front(std::move(queued));
        // Between bursts of reads the reader's page cache (tens of MB on a big shop) goes back.
        if (jobs_.empty() && reader_) reader_->db().releaseMemory();
        busy_ = false;
    }
    closeReader();
}

int BackgroundReads::progress(void* self) {
    auto* reads = static_cast<BackgroundReads*>(self);
    // Once: the interrupted read's clean-up (the end of its transaction) must still run.
    if (!reads->giveWay_.exchange(false)) return 0;
    reads->gaveWay_ = true;
    return 1;
}

KavroRepository& BackgroundReads::readerRepository() {
    const int file = database_.replacedFile();
    if (!repository_ || readerFile_ != file) {
        closeReader();
        reader_ = database_.openReader();
        repository_ = std::make_unique<KavroRepository>(*reader_);
        readerFile_ = file;
    }
    return *repository_;
}

void BackgroundReads::closeReader() {
    repository_.reset();
    reader_.reset();
    readerFile_ = -1;
}

void BackgroundReads::delivered() {
    if (--pending_ == 0) emit idle();
}

void BackgroundReads::waitIdle() {
    if (pending_ == 0) return;
    // Asleep until the last delivery: processEvents with a time limit never waits for events, so
    // looping on it would spin this thread and take the processor from the worker.
    QEventLoop loop;
    connect(this, &BackgroundReads::idle, &loop, &QEventLoop::quit);
    // A delivery may end the objects this one belongs to (a first load failing at start-up).
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kavro
