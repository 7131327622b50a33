#include "ui/view_models/background_reads.h"

#include <QObject>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <string>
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

}  // namespace
}  // namespace kavro::test
