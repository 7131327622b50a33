/*
 * Tests StockViewModel on the till fixture's shop, with its own BackgroundReads so that loads run
 * off the UI thread and waitIdle lets a case wait for them to land. A discrepancy is made by
 * changing a product's stock directly, without a movement, after which load, reconcile and
 * hasProblems are checked. Further cases check that the turnover list is read in pages on the
 * calling thread, that a failed load reports its error and keeps the figures read before, that a
 * product deleted for good leaves the list, and that the costing method follows the settings.
 */
#include "ui/view_models/stock_view_model.h"

#include <QSignalSpy>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/database_service.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

// Declares its own reads, which hides the fixture's member of that name; the stock view model
// works on this one, while inventory keeps the fixture's.
class StockViewModelTest : public TillViewModelFixture {
protected:
    void SetUp() override {
        TillViewModelFixture::SetUp();
        reads = std::make_unique<BackgroundReads>(repo().database());
        stock = std::make_unique<StockViewModel>(repo(), *reads);
    }
    void TearDown() override {
        // The view model is given reads by reference, so it is destroyed first.
        stock.reset();
        reads.reset();
    }
    // Raising the card's stock by 2 with no matching stock movement makes the card disagree with
    // its movements, which load reports as one discrepancy.
    void editCardBehindTheJournal(std::int64_t id) {
        repo().database().db().execute("UPDATE products SET stock = stock + 2 WHERE id = ?", {id});
    }

    // Declared before reads and stock, so it is built before them and destroyed after them.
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
    // A blank reason is refused before anything is queued on the background reads.
    EXPECT_EQ(reads->pending(), 0) << "a refusal reloads nothing";
    EXPECT_THROW(stock->reconcile(teaId, "причина"), FormatException) << "no discrepancy on this one";

    stock->reconcile(coffeeId, "пересчёт");
    // A successful reconcile starts a reload at once, and that reload clears the discrepancy.
    EXPECT_TRUE(stock->loading());
    reads->waitIdle();
    EXPECT_TRUE(stock->discrepancies()->empty());
    EXPECT_FALSE(stock->hasProblems());
}

TEST_F(StockViewModelTest, TheTurnoverIsHeldAsItsOrderAndAFewPagesReadAsTheyAreShown) {
    // Enough products for three pages of those that moved; every third has no stock or movement.
    SqliteConnection& db = repo().database().db();
    // Each product i with i % 3 != 0 gets one incoming movement of i % 7 + 0.5 units, dated at the
    // period's end so that it falls inside the period; the rest have no movement and count as
    // empty rows.
    for (int i = 0; i < 3 * StockViewModel::pageSize + 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Товар %03d", i);
        db.execute("INSERT INTO products (name, avg_cost_minor) VALUES (?, ?)", {std::string(name), 100 + i});
        if (i % 3 != 0) {
            db.execute("INSERT INTO stock_movements (product_id, type, qty, created_at) VALUES (?, 'in', ?, ?)",
                       {db.lastInsertRowid(), i % 7 + 0.5, Period::formatForSql(stock->end())});
        }
    }
    stock->load();
    reads->waitIdle();
    const std::vector<TurnoverRow> report = repo().reports().turnoverReport(stock->start(), stock->end());
    std::vector<TurnoverRow> moving;
    Money closing = Money::zero;
    for (const TurnoverRow& row : report) {
        if (!row.isEmpty()) moving.push_back(row);
        closing += row.closingValueMoney();
    }
    ASSERT_GT(moving.size(), 2u * StockViewModel::pageSize);
    EXPECT_EQ(stock->closingValue(), closing);

    // The filter is left off after this loop, so the long scroll below is checked against the full
    // report.
    for (const bool filtered : {true, false}) {
        stock->toggleOnlyWithMovement(filtered);
        const std::vector<TurnoverRow>& expected = filtered ? moving : report;
        ASSERT_EQ(stock->turnoverCount(), static_cast<int>(expected.size()));
        // Back and forth over the pages: each row is the report's row at that place.
        for (const int index : {0, static_cast<int>(expected.size()) - 1, StockViewModel::pageSize,
                                StockViewModel::pageSize - 1, 2 * StockViewModel::pageSize + 3, 1}) {
            const TurnoverRow row = stock->turnoverRow(index);
            EXPECT_EQ(row.id(), expected[static_cast<std::size_t>(index)].id()) << index;
            EXPECT_EQ(row.name(), expected[static_cast<std::size_t>(index)].name()) << index;
            EXPECT_EQ(row.closing(), expected[static_cast<std::size_t>(index)].closing()) << index;
        }
    }
    // A long scroll to and fro: held pages are used again, in every order, many times over.
    for (int step = 0; step < 400; ++step) {
        // Walks pages 0 to 3 in a shuffled order: step 2 gives 2 * pageSize + 2, and step 3 gives
        // pageSize + 3.
        const int index = (step * 7 % 4) * StockViewModel::pageSize + step % 5;
        ASSERT_EQ(stock->turnoverRow(index).id(), report[static_cast<std::size_t>(index)].id()) << step;
    }
    // Pages are read where they are shown, on the calling thread, so nothing is queued on the
    // background reads.
    EXPECT_EQ(reads->pending(), 0) << "a page is read where it is shown";
    // One past the last row is out of range.
    EXPECT_THROW(stock->turnoverRow(stock->turnoverCount()), std::out_of_range);
}

TEST_F(StockViewModelTest, AFailedLoadIsToldAndKeepsWhatWasReadBefore) {
    editCardBehindTheJournal(teaId);
    stock->load();
    reads->waitIdle();
    ASSERT_EQ(stock->discrepancies()->size(), 1u);
    EXPECT_TRUE(stock->loadError().empty());

    // Renaming the table makes the next load fail, and its error names the table.
    repo().database().db().exec("ALTER TABLE integrity_issues RENAME TO integrity_issues_away");
    QSignalSpy changed(stock.get(), &StockViewModel::changed);
    stock->load();
    reads->waitIdle();
    EXPECT_FALSE(stock->loading());
    EXPECT_NE(stock->loadError().find("integrity_issues"), std::string::npos) << stock->loadError();
    EXPECT_EQ(stock->discrepancies()->size(), 1u) << "the figures read before stay";
    EXPECT_EQ(changed.count(), 2) << "the start and the failure";

    // With the table back under its name, a new load succeeds and clears the stored error.
    repo().database().db().exec("ALTER TABLE integrity_issues_away RENAME TO integrity_issues");
    stock->load();
    reads->waitIdle();
    EXPECT_TRUE(stock->loadError().empty());
}

// Deleted for good from the goods page while its opening stock is still there: the page reads
// again without it, its batches left as history and counted nowhere.
TEST_F(StockViewModelTest, AProductDeletedWithStockLeavesThePage) {
    // Shows every row, including products with no movement, such as the new one.
    stock->toggleOnlyWithMovement(false);
    const Product gone = addProduct("Орехи кешью", Money::fromMinor(40000), 5);
    const auto listed = [&] {
        std::vector<std::int64_t> ids;
        for (int row = 0; row < stock->turnoverCount(); ++row) ids.push_back(stock->turnoverRow(row).id());
        return ids;
    };
    stock->load();
    reads->waitIdle();
    ASSERT_EQ(listed(), (std::vector<std::int64_t>{coffeeId, gone.id(), teaId}));

    // With no usage counted, the product can be deleted for good.
    ASSERT_EQ(inventory->productUsage(gone.id()), (UsageCounts{0, 0}));
    inventory->deleteProducts({gone.id()});
    stock->load();
    reads->waitIdle();
    EXPECT_EQ(stock->loadError(), "");
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{coffeeId, teaId}));
    EXPECT_FALSE(stock->hasProblems());
}

// The setting is read anew on each call, so a change saved in the settings shows at once.
TEST_F(StockViewModelTest, CostingMethodIsReadAtEachCall) {
    EXPECT_EQ(stock->costingMethod(), CostingMethod::average);
    repo().settings().saveSettings({{"costing_method", "fifo"}});
    EXPECT_EQ(stock->costingMethod(), CostingMethod::fifo);
}

}  // namespace
}  // namespace kavro::test
