#include "ui/view_models/background_reads.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/format_exception.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

class BackgroundReadsTest : public TillViewModelFixture {
protected:
    std::string nameOn(KavroRepository& repository, std::int64_t id) {
        return repository.database().db().scalar("SELECT name FROM products WHERE id = ?", {id}).text();
    }

    QtApplicationScope app;
};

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

TEST_F(BackgroundReadsTest, WaitingSleepsUntilTheLastDeliveryAndEndsWhenTheReadsAreGone) {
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

    // A delivery that ends the reads while another is still queued, as a failing first load ends
    // start-up's objects: the wait returns instead of waiting for a delivery that never comes.
    auto own = std::make_unique<BackgroundReads>(repo().database());
    own->run(
        &receiver, [](KavroRepository&) { return 1; }, [&](int) { QTimer::singleShot(0, [&] { own.reset(); }); });
    own->run(&receiver, slowRead, [](int) { ADD_FAILURE() << "delivered after its reads were gone"; });
    own->waitIdle();
    EXPECT_EQ(own, nullptr);
}

}  // namespace
}  // namespace kavro::test
