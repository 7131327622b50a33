#include "ui/view_models/stock_view_model.h"

#include <QSignalSpy>
#include <memory>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/database_service.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

class StockViewModelTest : public TillViewModelFixture {
protected:
    void SetUp() override {
        TillViewModelFixture::SetUp();
        reads = std::make_unique<BackgroundReads>(repo().database());
        stock = std::make_unique<StockViewModel>(repo(), *reads);
    }
    void TearDown() override {
        stock.reset();
        reads.reset();
    }
    void editCardBehindTheJournal(std::int64_t id) {
        repo().database().db().execute("UPDATE products SET stock = stock + 2 WHERE id = ?", {id});
    }

    QtApplicationScope app;
    std::unique_ptr<BackgroundReads> reads;
    std::unique_ptr<StockViewModel> stock;
};

TEST_F(StockViewModelTest, LoadsOffTheUiThreadAndOnlyTheLastLoadCounts) {
    editCardBehindTheJournal(teaId);
    QSignalSpy changed(stock.get(), &StockViewModel::changed);
    stock->load();
    stock->load();
    EXPECT_TRUE(stock->loading());
    EXPECT_TRUE(stock->discrepancies()->empty()) << "nothing has arrived yet";
    reads->waitIdle();
    EXPECT_FALSE(stock->loading());
    ASSERT_EQ(stock->discrepancies()->size(), 1u);
    EXPECT_TRUE(stock->hasProblems());
    // One notice for each start, one for the figures: the first load's gave way to the second.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(StockViewModelTest, ReconcileRefusesBeforeAnyReloadAndThenClearsTheDiscrepancy) {
    editCardBehindTheJournal(coffeeId);
    stock->load();
    reads->waitIdle();
    ASSERT_EQ(stock->discrepancies()->size(), 1u);
    EXPECT_THROW(stock->reconcile(coffeeId, "  "), FormatException);
    EXPECT_EQ(reads->pending(), 0) << "a refusal reloads nothing";
    EXPECT_THROW(stock->reconcile(teaId, "причина"), FormatException) << "no discrepancy on this one";

    stock->reconcile(coffeeId, "пересчёт");
    EXPECT_TRUE(stock->loading());
    reads->waitIdle();
    EXPECT_TRUE(stock->discrepancies()->empty());
    EXPECT_FALSE(stock->hasProblems());
}

TEST_F(StockViewModelTest, CostingMethodIsReadAtEachCall) {
    EXPECT_EQ(stock->costingMethod(), CostingMethod::average);
    repo().settings().saveSettings({{"costing_method", "fifo"}});
    EXPECT_EQ(stock->costingMethod(), CostingMethod::fifo);
}

}  // namespace
}  // namespace kavro::test
