/*
 * Tests BackgroundReads, which runs a read function against a repository on a worker thread and
 * hands the result, or the failure, to a handler on the UI thread. The handler is skipped when its
 * receiver object is gone. The fixture supplies the reads object, the window's repository and
 * connection, and known product ids. The tests cover delivery order, failures, a query-only
 * connection, committed writes and restored files becoming visible, a waitIdle that sleeps and
 * survives its own destruction, and reads that give way: they are interrupted by queued reads, by
 * a restore or by destruction, and then run again.
 */
#include "ui/view_models/background_reads.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_error.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "support/open_files.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

class BackgroundReadsTest : public TillViewModelFixture {
protected:
    // Uses whichever repository it is given: inside a read that is the worker's, outside it repo()
    // is the window's.
    std::string nameOn(KavroRepository& repository, std::int64_t id) {
        return repository.database().db().scalar("SELECT name FROM products WHERE id = ?", {id}).text();
    }

    // Atomic because the read bumps these on the worker thread while the test thread polls them.
    struct Runs {
        std::atomic<int> started{0};
        std::atomic<int> interrupted{0};
    };
    // A read that gives way: its first run goes on reading until it is interrupted (half a
    // minute at most), a later one reads once; it returns the name it read and which run it was.
    auto givingWay(Runs& runs) {
        // The recursive count of 100000 rows keeps SQLite busy so an interrupt can land mid-query.
        // An SqliteError is counted and rethrown so that BackgroundReads sees the run fail. Run 1
        // repeats until interrupted or 30 seconds pass, any later run reads once, and run 2
        // returns the coffee's name followed by " #2".
        return [&, this](KavroRepository& repository) {
            const int run = ++runs.started;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            do {
                try {
                    repository.database().db().scalar(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                        "SELECT COUNT(*) FROM n");
                } catch (const SqliteError&) {
                    ++runs.interrupted;
                    throw;
                }
            } while (run == 1 && std::chrono::steady_clock::now() < until);
            return nameOn(repository, coffeeId) + " #" + std::to_string(run);
        };
    }

    QtApplicationScope app;
};

// Both reads are queued before any arrives, so pending is 2; they run on another thread and arrive
// on this one in the order queued, coffee then tea.
TEST_F(BackgroundReadsTest, ReadsRunOffTheUiThreadAndArriveOnItInOrder) {
    QObject receiver;
    std::vector<std::string> arrived;
    const Qt::HANDLE uiThread = QThread::currentThreadId();
    Qt::HANDLE readThread = nullptr;
    for (const std::int64_t id : {coffeeId, teaId}) {
        reads->run(
            &receiver,
            [&, id](KavroRepository& repository) {
                readThread = QThread::currentThreadId();
                return nameOn(repository, id);
            },
            [&](std::string name) {
                EXPECT_EQ(QThread::currentThreadId(), uiThread);
                arrived.push_back(name);
            });
    }
    EXPECT_EQ(reads->pending(), 2);
    reads->waitIdle();
    EXPECT_NE(readThread, uiThread);
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[0], nameOn(repo(), coffeeId));
    EXPECT_EQ(arrived[1], nameOn(repo(), teaId));
    EXPECT_EQ(reads->pending(), 0);
}

// Three reads: one throws, so its error handler gets the exception; one tries to delete and is
// refused; the third has a receiver destroyed before delivery, so its handler never runs. The
// products table still has rows afterwards.
TEST_F(BackgroundReadsTest, AFailureReachesItsHandlerAndAGoneReceiverGetsNothing) {
    QObject receiver;
    std::string failure;
    reads->run(
        &receiver, [](KavroRepository&) -> int { throw FormatException("Нет данных"); },
        [](int) { ADD_FAILURE() << "delivered a failed read"; },
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
    // A write through the reader is refused: it is a query-only connection.
    reads->run(
        &receiver,
        [](KavroRepository& repository) { return repository.database().db().execute("DELETE FROM products"); },
        [](int) { ADD_FAILURE() << "the reader wrote"; }, [&](std::exception_ptr) { failure += " | refused"; });
    {
        auto gone = std::make_unique<QObject>();
        reads->run(
            gone.get(), [](KavroRepository&) { return 1; },
            [](int) { ADD_FAILURE() << "delivered to a gone receiver"; });
    }
    reads->waitIdle();
    EXPECT_EQ(failure, "Нет данных | refused");
    EXPECT_GT(count("SELECT COUNT(*) FROM products"), 0);
}

// The backup is taken before the rename, so restoring it brings the original name back to both the
// worker's connection and the window's.
TEST_F(BackgroundReadsTest, TheReaderSeesCommittedWritesAndTheFileARestoreBringsBack) {
    QObject receiver;
    std::string seen;
    auto readCoffee = [&] {
        reads->run(
            &receiver, [&](KavroRepository& repository) { return nameOn(repository, coffeeId); },
            [&](std::string name) { seen = name; });
        reads->waitIdle();
    };
    readCoffee();
    const std::string original = seen;
    const std::string backup = repo().database().createBackup();

    db().execute("UPDATE products SET name = 'Кофе молотый' WHERE id = ?", {coffeeId});
    readCoffee();
    EXPECT_EQ(seen, "Кофе молотый");

    // The worker's connection is open on the file when the restore replaces it.
    repo().database().restore(backup);
    readCoffee();
    EXPECT_EQ(seen, original);
    EXPECT_EQ(nameOn(repo(), coffeeId), original);
}

// The processor time this thread has used, in milliseconds.
double threadCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// Two 150 ms reads in a row, the second queued by the first's delivery, so the wait lasts about
// 300 ms. Under a quarter of that in CPU time, about 75 ms, shows that the waiting thread slept
// rather than spun.
TEST_F(BackgroundReadsTest, WaitingSleepsUntilTheLastDeliveryEvenOfAReadADeliveryQueued) {
    using namespace std::chrono_literals;
    QObject receiver;
    // A delivery that asks for another read: the wait lasts until that one is delivered too.
    std::vector<int> arrived;
    const auto slowRead = [](KavroRepository&) {
        std::this_thread::sleep_for(150ms);
        return 2;
    };
    reads->run(
        &receiver,
        [](KavroRepository&) {
            std::this_thread::sleep_for(150ms);
            return 1;
        },
        [&](int value) {
            arrived.push_back(value);
            reads->run(&receiver, slowRead, [&](int next) { arrived.push_back(next); });
        });
    const double cpuBefore = threadCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    reads->waitIdle();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_EQ(arrived, (std::vector<int>{1, 2}));
    EXPECT_EQ(reads->pending(), 0);
    // Polling the event queue kept this thread running the whole wait.
    EXPECT_LT(threadCpuMs() - cpuBefore, wallMs / 4) << "of " << wallMs << " ms waited";
}

// The first delivery queues the destruction of the reads as a separate event. waitIdle processes
// it while the 200 ms read is still running, and must then return instead of touching the
// destroyed object.
TEST_F(BackgroundReadsTest, WaitingEndsWhenAnEventItProcessesDestroysTheReads) {
    auto own = std::make_unique<BackgroundReads>(repo().database());
    QObject receiver;
    // As start-up does when a first load fails: every object goes, in an event of its own, while
    // later reads are still under way.
    own->run(
        &receiver, [](KavroRepository&) { return 1; },
        [&](int) {
            QMetaObject::invokeMethod(
                &receiver, [&] { own.reset(); }, Qt::QueuedConnection);
        });
    own->run(
        &receiver,
        [](KavroRepository&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return 2;
        },
        [](int) {});
    own->waitIdle();
    EXPECT_EQ(own, nullptr);
}

// Two copies are made while the coffee is named "В копии". In the "locked" copy the receipt_footer
// row is deleted and a trigger refuses inserts into settings, so restoring it fails and the
// previous file stays. Each case checks which file the queued reads and the window see afterwards.
TEST_F(BackgroundReadsTest, ReadsQueuedBehindASlowOneDuringARestoreReadTheFileItLeaves) {
    QObject receiver;
    db().execute("UPDATE products SET name = 'В копии' WHERE id = ?", {coffeeId});
    const std::string sound = repo().database().backupSync("sound");
    const std::string locked = repo().database().backupSync("locked");
    // Opening this copy fails in the seed, so the restore puts the previous file back.
    SqliteConnection(locked).exec(
        "DELETE FROM settings WHERE key = 'receipt_footer';"
        "CREATE TRIGGER settings_locked BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'заперто'); END;");
    const struct {
        const std::string& backup;
        bool restores;
        const char* name;  // what the reads queued behind the slow one see
    } cases[] = {{locked, false, "После копии"}, {sound, true, "В копии"}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup);
        db().execute("UPDATE products SET name = 'После копии' WHERE id = ?", {coffeeId});
        std::atomic<bool> slowStarted{false};
        std::vector<std::string> seen;
        const auto readCoffee = [&](bool slow) {
            reads->run(
                &receiver,
                [&, slow](KavroRepository& repository) {
                    if (slow) {
                        slowStarted = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    }
                    return nameOn(repository, coffeeId);
                },
                [&](std::string name) { seen.push_back(name); },
                [&](std::exception_ptr error) { seen.push_back(explainedErrorText(error)); });
        };
        readCoffee(true);
        for (int i = 0; i < 3; ++i) readCoffee(false);
        while (!slowStarted) std::this_thread::yield();

        // The comparison is true only when refusal returns "(accepted)", which is expected for the
        // sound copy alone.
        EXPECT_EQ(refusal([&] { repo().database().restore(c.backup); }) == "(accepted)", c.restores);
        reads->waitIdle();
        // A read queued after the restore completes must see the same file as the three queued
        // during it, which makes five results in all.
        readCoffee(false);
        reads->waitIdle();

        // The slow read began on the file before the restore; everything queued behind it reads the
        // file the restore left in place, as the window's own connection does.
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_EQ(seen[0], "После копии");
        for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], c.name) << i;
        EXPECT_EQ(nameOn(repo(), coffeeId), c.name);
        // No connection may still hold a replaced database file open.
        EXPECT_EQ(deletedFilesHeldOpen(repo().database().directory()), std::vector<std::string>());
    }
}

// The two plain reads queued while run 1 is busy interrupt it and are delivered first, tea then
// coffee. The giving-way read then runs again in full and is delivered last as the coffee's name
// with " #2".
TEST_F(BackgroundReadsTest, AReadThatGivesWayLetsTheReadsQueuedWhileItRunsGoFirstAndIsThenReadWhole) {
    QObject receiver;
    std::vector<std::string> arrived;
    Runs runs;
    reads->runGivingWay(&receiver, givingWay(runs), [&](std::string read) { arrived.push_back(read); });
    while (runs.started == 0) std::this_thread::yield();
    for (const std::int64_t id : {teaId, coffeeId}) {
        reads->run(
            &receiver, [&, id](KavroRepository& repository) { return nameOn(repository, id); },
            [&](std::string name) { arrived.push_back(name); });
    }
    reads->waitIdle();

    const std::string coffee = nameOn(repo(), coffeeId);
    EXPECT_EQ(arrived, (std::vector<std::string>{nameOn(repo(), teaId), coffee, coffee + " #2"}));
    EXPECT_EQ(runs.started, 2);
    EXPECT_EQ(runs.interrupted, 1);
    EXPECT_EQ(reads->pending(), 0);
}

// The restore interrupts run 1, so only run 2 is delivered and it reads the restored copy: "В
// копии #2".
TEST_F(BackgroundReadsTest, ARestoreInterruptsAReadThatGivesWayAndItIsReadAgainOnTheRestoredFile) {
    QObject receiver;
    db().execute("UPDATE products SET name = 'В копии' WHERE id = ?", {coffeeId});
    const std::string backup = repo().database().backupSync("copy");
    db().execute("UPDATE products SET name = 'После копии' WHERE id = ?", {coffeeId});
    std::vector<std::string> arrived;
    Runs runs;
    reads->runGivingWay(&receiver, givingWay(runs), [&](std::string read) { arrived.push_back(read); });
    while (runs.started == 0) std::this_thread::yield();

    repo().database().restore(backup);
    reads->waitIdle();

    EXPECT_EQ(arrived, (std::vector<std::string>{"В копии #2"}));
    EXPECT_EQ(runs.interrupted, 1);
    EXPECT_EQ(deletedFilesHeldOpen(repo().database().directory()), std::vector<std::string>());
}

// Destroying the reads interrupts run 1 and starts no run 2. processEvents flushes anything
// queued, and the handler must still not have run.
TEST_F(BackgroundReadsTest, TheEndOfTheProgramInterruptsAReadThatGivesWayAndDeliversNothing) {
    QObject receiver;
    auto own = std::make_unique<BackgroundReads>(repo().database());
    bool delivered = false;
    Runs runs;
    own->runGivingWay(&receiver, givingWay(runs), [&](std::string) { delivered = true; });
    while (runs.started == 0) std::this_thread::yield();
    own.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.started, 1);
    EXPECT_EQ(runs.interrupted, 1);
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace kavro::test
