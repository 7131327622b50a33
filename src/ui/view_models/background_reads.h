#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kavro {

class DatabaseService;
class KavroRepository;

// Runs reads of the database off the UI thread, one after another on a worker thread of its own,
// each through a repository on that worker's read-only connection, and delivers their results on
// the UI thread, to a receiver that still exists. Every view-model load that can take more than a
// frame on a large shop goes through it, so the window never waits for the database:
//
//     reads.run(this, [](KavroRepository& r) { return r.reports().slowMovers(); },
//               [this](std::vector<SlowMover> rows) { slowMovers_ = std::move(rows); emit changed(); });
//
// The read must not write (its connection is query-only) and must not touch the receiver: it runs
// on the worker. The delivery and the failure run on the UI thread, in order of submission, except
// that a read that gives way (`runGivingWay`) is delivered after the reads queued while it ran.
class BackgroundReads : public QObject {
    Q_OBJECT
public:
    explicit BackgroundReads(DatabaseService& database, QObject* parent = nullptr);
    // Finishes the read under way, drops what is still queued and stops the worker.
    ~BackgroundReads() override;
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    // Queues `read`; its result goes to `deliver`, or its exception to `failed`, on the UI thread,
    // only while `receiver` lives. A failure with no `failed` is dropped.
    template <class Read, class Deliver>
    void run(QObject* receiver, Read read, Deliver deliver, std::function<void(std::exception_ptr)> failed = nullptr);
    // As `run`, for a long read whose figures can wait (the reports after a write): a read queued
    // while it runs, or a restore, interrupts it, and it runs again from its start once the reads
    // queued meanwhile are done. A listing the user waits for never queues behind it. The read
    // must let an interruption of its statements reach it as an exception and write nothing of
    // its own elsewhere: what it did is thrown away.
    template <class Read, class Deliver>
    void runGivingWay(QObject* receiver, Read read, Deliver deliver,
                      std::function<void(std::exception_ptr)> failed = nullptr);

    // Reads queued or running, deliveries not yet made included.
    int pending() const { return pending_; }
    // Processes events until every read queued so far has been delivered, or until this object
    // is destroyed by one of them, sleeping while there are none: for tests, benchmarks and the
    // moments that must see the last load (a restore, the end of the program).
    void waitIdle();

signals:
    // Every queued read has been delivered.
    void idle();

private:
    // Runs with the worker's repository, or with none and the error that kept it from opening;
    // false when it gave way and has to run again.
    using Job = std::function<bool(KavroRepository*, std::exception_ptr)>;
    struct Queued {
        Job job;
        bool givesWay = false;
    };

    template <class Read, class Deliver>
    void submit(QObject* receiver, Read read, Deliver deliver, std::function<void(std::exception_ptr)> failed,
                bool givesWay);
    void enqueue(Job job, bool givesWay);
    void workerLoop();
    // Called by SQLite every few hundred steps of the running statement.
    static int progress(void* self);
    // On the worker: the repository on a reader that is current for the database file.
    KavroRepository& readerRepository();
    void closeReader();
    void delivered();

    DatabaseService& database_;
    int pending_ = 0;  // UI thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable quiet_;
    std::deque<Queued> jobs_;
    bool busy_ = false;
    bool runningGivesWay_ = false;
    // Asked of the running read that gives way; the worker's next progress call interrupts it.
    std::atomic<bool> giveWay_{false};
    bool stopping_ = false;
    bool closeRequested_ = false;
    bool paused_ = false;  // a restore is replacing the file

    // Worker only.
    std::unique_ptr<DatabaseService> reader_;
    std::unique_ptr<KavroRepository> repository_;
    int readerFile_ = -1;
    int replacingListener_ = 0;
    bool gaveWay_ = false;  // the running read was interrupted to give way

    std::thread worker_;
};

template <class Read, class Deliver>
void BackgroundReads::run(QObject* receiver, Read read, Deliver deliver,
                          std::function<void(std::exception_ptr)> failed) {
    submit(receiver, std::move(read), std::move(deliver), std::move(failed), false);
}

template <class Read, class Deliver>
void BackgroundReads::runGivingWay(QObject* receiver, Read read, Deliver deliver,
                                   std::function<void(std::exception_ptr)> failed) {
    submit(receiver, std::move(read), std::move(deliver), std::move(failed), true);
}

template <class Read, class Deliver>
void BackgroundReads::submit(QObject* receiver, Read read, Deliver deliver,
                             std::function<void(std::exception_ptr)> failed, bool givesWay) {
    ++pending_;
    QPointer<QObject> target(receiver);
    enqueue(
        [this, target, read = std::move(read), deliver = std::move(deliver), failed = std::move(failed)](
            KavroRepository* repository, std::exception_ptr error) mutable {
            using Result = decltype(read(*repository));
            std::shared_ptr<Result> result;
            if (!error) {
                try {
                    result = std::make_shared<Result>(read(*repository));
                } catch (...) {
                    error = std::current_exception();
                }
            }
            // Whatever an interrupted read made of it, it is read again whole.
            if (gaveWay_) return false;
            // Queued to this object (which outlives the worker), so the count is kept even when the
            // receiver is gone by the time the result arrives.
            QMetaObject::invokeMethod(
                this,
                [this, target, result, error, deliver = std::move(deliver), failed = std::move(failed)]() mutable {
                    if (target) {
                        if (error) {
                            if (failed) failed(error);
                        } else {
                            deliver(std::move(*result));
                        }
                    }
                    delivered();
                },
                Qt::QueuedConnection);
            return true;
        },
        givesWay);
}

}  // namespace kavro
