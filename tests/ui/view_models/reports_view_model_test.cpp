#include "ui/view_models/reports_view_model.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "core/time/period.h"
#include "data/repositories/reports/reports_repository.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

// The till's shop with the reports view model on it, wired to reload the goods as start-up does.
class ReportsViewModelTest : public TillViewModelFixture {
protected:
    void SetUp() override {
        TillViewModelFixture::SetUp();
        reports = std::make_unique<ReportsViewModel>(repo(), *reads, [this] { inventory->load(); });
    }

    double stockOf(std::int64_t id) const {
        for (const Product& product : *inventory->products()) {
            if (product.id() == id) return product.stock();
        }
        return -1;
    }

    // The sales table takes the database's own time; a case puts its sale where it needs it.
    Sale soldAt(Instant when, const std::vector<std::pair<std::int64_t, double>>& lines) {
        const Sale sale = sellForCash(lines);
        db().execute("UPDATE sales SET created_at = ? WHERE id = ?", {Period::formatForSql(when), sale.id()});
        return sale;
    }

    std::vector<std::int64_t> saleIds() const {
        std::vector<std::int64_t> ids;
        for (const Sale& sale : reports->sales()) ids.push_back(sale.id());
        return ids;
    }

    std::unique_ptr<ReportsViewModel> reports;
};

TEST_F(ReportsViewModelTest, AReturnReloadsTheGoodsThenTheFiguresAndASecondOneChangesNothing) {
    // Sales and returns take the database's own time, so the period is set around it.
    const Sale sale = sellForCash({{coffeeId, 2}});
    const Instant stored = *Period::parseSql(db().scalar("SELECT created_at FROM sales WHERE id = ?", {sale.id()}));
    inventory->load();
    reports->setRange(stored - 86400, stored + 86400);
    reads->waitIdle();
    ASSERT_EQ(stockOf(coffeeId), 3);
    ASSERT_EQ(reports->summary()->revenue(), 400.0);

    std::vector<std::string> order;
    QObject::connect(inventory.get(), &InventoryViewModel::changed, [&] { order.push_back("goods"); });
    QObject::connect(reports.get(), &ReportsViewModel::changed, [&] { order.push_back("reports"); });
    QSignalSpy goodsChanged(inventory.get(), &InventoryViewModel::changed);
    QSignalSpy reportsChanged(reports.get(), &ReportsViewModel::changed);

    reports->returnSale(sale.id(), cashierId);
    reads->waitIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"goods", "reports"}));
    EXPECT_EQ(stockOf(coffeeId), 5);
    EXPECT_EQ(reports->summary()->revenue(), 0.0);
    // The returned sale still counts in the list and its total.
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{sale.id()}));
    EXPECT_EQ(reports->salesTotal(), rub(400));

    EXPECT_EQ(refusal([&] { reports->returnSale(sale.id(), cashierId); }), "Этот чек уже возвращён");
    reads->waitIdle();
    EXPECT_EQ(goodsChanged.count(), 1);
    EXPECT_EQ(reportsChanged.count(), 1);
    EXPECT_EQ(stockOf(coffeeId), 5);
}

TEST_F(ReportsViewModelTest, AStartAfterTheEndIsKeptAndCoversTheStartsDayAlone) {
    const Sale today = soldAt(kNow, {{teaId, 1}});
    const Sale fiveDaysAgo = soldAt(kNow - 5 * 86400, {{coffeeId, 1}});
    QSignalSpy changed(reports.get(), &ReportsViewModel::changed);

    reports->setRange(kNow, kNow - 5 * 86400);
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reports->start(), kNow);
    EXPECT_EQ(reports->end(), kNow - 5 * 86400);
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{today.id()}));

    reports->setRange(kNow - 5 * 86400, kNow - 9 * 86400);
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{fiveDaysAgo.id()}));
    EXPECT_EQ(reports->summary()->revenue(), 200.0);

    // In order, the same two instants take in both days.
    reports->setRange(kNow - 5 * 86400, kNow);
    reads->waitIdle();
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{fiveDaysAgo.id(), today.id()}));
}

TEST_F(ReportsViewModelTest, LoadsArriveInTheBackgroundAndOnlyTheLastOfSeveralLands) {
    const Sale sale = soldAt(kNow, {{teaId, 1}});
    QSignalSpy changed(reports.get(), &ReportsViewModel::changed);
    QSignalSpy loadingChanged(reports.get(), &ReportsViewModel::loadingChanged);

    reports->setRange(kNow - 86400, kNow);
    // A second period asked for before the first arrived: its figures are the ones that land.
    reports->setRange(kNow - 2 * 86400, kNow - 86400);
    EXPECT_TRUE(reports->loading());
    EXPECT_FALSE(reports->summary());
    EXPECT_EQ(changed.count(), 0);
    reads->waitIdle();
    EXPECT_FALSE(reports->loading());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(loadingChanged.count(), 2);
    EXPECT_TRUE(saleIds().empty());
    EXPECT_EQ(reports->summary()->revenue(), 0.0);

    reports->setRange(kNow - 86400, kNow);
    reads->waitIdle();
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{sale.id()}));
}

// A run of saves or sales asks for the figures after each write; at a big shop each read takes
// seconds and would queue behind the goods' reloads. They are read once, after the writes pause.
TEST_F(ReportsViewModelTest, ARunOfWritesReadsTheFiguresOnceTheyPauseAndALoadUnderWayLandsNothing) {
    QSignalSpy changed(reports.get(), &ReportsViewModel::changed);
    reports->setRange(kNow - 86400, kNow);
    // Asked for before the period's load landed: what that load reads is already old.
    reports->reloadSoon();
    const Sale sale = soldAt(kNow, {{teaId, 1}});
    for (int i = 0; i < 5; ++i) {
        reports->reloadSoon();
        EXPECT_TRUE(reports->loading());
        QTest::qWait(ReportsViewModel::reloadPauseMs / 5);
    }
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(reports->loading());

    [&] { QTRY_VERIFY(!reports->loading()); }();
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(saleIds(), (std::vector<std::int64_t>{sale.id()}));
}

TEST_F(ReportsViewModelTest, AFailedLoadKeepsEveryFigureAndGoesToItsHandlerOrTheSignal) {
    soldAt(kNow, {{teaId, 1}});
    reports->setRange(kNow - 86400, kNow);
    reads->waitIdle();
    ASSERT_EQ(reports->summary()->revenue(), 150.0);
    db().exec("ALTER TABLE sale_items RENAME COLUMN price_minor TO gone");
    QSignalSpy changed(reports.get(), &ReportsViewModel::changed);
    QSignalSpy failedSignal(reports.get(), &ReportsViewModel::loadFailed);

    int handled = 0;
    reports->load([&](std::exception_ptr error) {
        ++handled;
        EXPECT_TRUE(error);
    });
    reads->waitIdle();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(failedSignal.count(), 0);
    // Without a handler of its own, the screens hear of it.
    reports->load();
    reads->waitIdle();
    EXPECT_EQ(failedSignal.count(), 1);
    EXPECT_EQ(handled, 1);

    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(reports->loading());
    EXPECT_EQ(reports->summary()->revenue(), 150.0);
    EXPECT_EQ(saleIds().size(), 1u);
}

// The screens list a handful of slow movers and ABC rows: only those stay, and the counts and the
// stock value are still of them all.
TEST_F(ReportsViewModelTest, ListsKeepTheirFirstRowsAndCountThemAll) {
    std::vector<std::pair<std::int64_t, double>> lines;
    for (int i = 0; i < 22; ++i) {
        lines.emplace_back(addProduct("Ходовой " + std::to_string(100 + i), Money::fromMinor(1000 + i), 5).id(), 1);
    }
    soldAt(kNow, lines);
    for (int i = 0; i < 20; ++i) addProduct("Залежалый " + std::to_string(100 + i), Money::fromMinor(1000 + i), 2);
    const std::vector<SlowMover> all = repo().reports().slowMovers();
    ASSERT_GT(all.size(), ReportsViewModel::listedSlowMovers);
    Money value = Money::zero;
    for (const SlowMover& mover : all) value += mover.stockValueMoney();
    const std::vector<AbcRow> abc = repo().reports().abcAnalysis(kNow - 86400, kNow);
    ASSERT_GT(abc.size(), ReportsViewModel::listedAbcRows);

    reports->setRange(kNow - 86400, kNow);
    reads->waitIdle();
    EXPECT_EQ(reports->slowMoverCount(), all.size());
    EXPECT_EQ(reports->deadStockValue(), value);
    ASSERT_EQ(reports->slowMovers().size(), ReportsViewModel::listedSlowMovers);
    for (std::size_t i = 0; i < ReportsViewModel::listedSlowMovers; ++i) {
        EXPECT_EQ(reports->slowMovers()[i].name(), all[i].name());
    }
    ASSERT_EQ(reports->abc().size(), ReportsViewModel::listedAbcRows);
    EXPECT_EQ(reports->abc().front().name(), abc.front().name());
    std::size_t counted = 0;
    for (const char* abcClass : {"A", "B", "C"}) {
        const auto expected = static_cast<std::size_t>(
            std::count_if(abc.begin(), abc.end(), [&](const AbcRow& row) { return row.abcClass() == abcClass; }));
        EXPECT_EQ(reports->abcCount(abcClass), expected) << abcClass;
        counted += expected;
    }
    EXPECT_EQ(counted, abc.size());
}

}  // namespace
}  // namespace kavro::test
