/*
 * Tests the finance view model, which reads expense categories, the period's expenses and a profit
 * report off the UI thread through BackgroundReads, then applies them when they arrive. The
 * fixture builds the reads over the shop's database and the view model over the repository and
 * those reads. loadNow starts a load and waits for the worker, so each test can assert on the
 * delivered state. The tests cover what a load delivers and when, how the period's end follows the
 * clock until a period is picked, writes that are refused without starting a reload, and a failed
 * load that keeps the earlier list.
 */
#include "ui/view_models/finance_view_model.h"

#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

#include "core/time/app_clock.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

// The till's shop (2026-03-10 12:00 Moscow time, an open shift with an empty drawer) with the
// money page's view model loading through its own background reads.
class FinanceViewModelTest : public TillViewModelFixture {
protected:
    void SetUp() override {
        TillViewModelFixture::SetUp();
        // The reads are built first because the view model is given a reference to them.
        reads = std::make_unique<BackgroundReads>(repo().database());
        finance = std::make_unique<FinanceViewModel>(repo(), *reads);
    }
    void TearDown() override {
        // The view model is dropped first, while the reads it was built on still exist.
        finance.reset();
        reads.reset();
    }

    void loadNow() {
        finance->load();
        // Blocks until the worker is idle; the tests below rely on the result having been applied
        // by then, with loading() back to false.
        reads->waitIdle();
    }

    std::int64_t categoryId(const std::string& code) {
        return db().scalar("SELECT id FROM expense_categories WHERE code = ?", {code}).integer();
    }

    std::int64_t addExpense(Money amount, const std::string& method, Instant spentAt,
                            const std::string& document = {}) {
        // Written straight through the repository, not the view model, so the view model shows it
        // only after its next load; every expense here is filed under the "rent" category.
        return repo().expenses().addExpense(amount, categoryId("rent"), "", document, cashierId, "", method, spentAt);
    }

    std::vector<std::int64_t> listedIds() const {
        // Ids in the order the view model holds them, so tests can check the newest-first order.
        std::vector<std::int64_t> ids;
        for (const Expense& expense : finance->expenses()) ids.push_back(expense.id());
        return ids;
    }

    QtApplicationScope app;
    std::unique_ptr<BackgroundReads> reads;
    std::unique_ptr<FinanceViewModel> finance;
};

TEST_F(FinanceViewModelTest, LoadsOffTheUiThreadTheCategoriesTheNewestExpenseFirstAndTheProfit) {
    // Three days back with a document number, and one an hour back without, both inside March.
    const std::int64_t older = addExpense(rub(1000), "bank", kNow - 3 * 86400, "Счёт 17");
    const std::int64_t newer = addExpense(rub(250), "card", kNow - 3600);
    // Last month's expense is outside the default period.
    addExpense(rub(99), "bank", localInstant(2026, 2, 27, 12));

    // With no period picked, the period starts at the first of the current month, so the February
    // expense falls outside it.
    EXPECT_EQ(finance->start(), localInstant(2026, 3, 1));
    EXPECT_FALSE(finance->report().has_value());
    QSignalSpy changed(finance.get(), &FinanceViewModel::changed);
    finance->load();
    // load only schedules the read: right after the call the view model is loading and still holds
    // nothing.
    EXPECT_TRUE(finance->loading());
    EXPECT_TRUE(finance->expenses().empty());
    reads->waitIdle();
    EXPECT_FALSE(finance->loading());
    EXPECT_EQ(changed.count(), 2);  // the load started, then it arrived

    // Twelve is the number of categories the fixture's shop carries.
    EXPECT_EQ(finance->categories().size(), 12u);
    EXPECT_EQ(listedIds(), (std::vector<std::int64_t>{newer, older}));
    // 1000 + 250 = 1250 ₽; the 99 ₽ from February is not counted.
    EXPECT_EQ(finance->expensesTotal(), rub(1250));
    // The one with a document number is backed; the other is not.
    EXPECT_EQ(finance->withoutDocument(), 1);
    ASSERT_TRUE(finance->report().has_value());
    // The report's expenses match the list's total for the same period.
    EXPECT_EQ(finance->report()->expensesMoney(), rub(1250));
}

TEST_F(FinanceViewModelTest, UntilAPeriodIsPickedItEndsAtEachLoadAndAPickedOneStaysPut) {
    loadNow();
    // Until a period is picked, the end is taken from the clock at each load.
    EXPECT_EQ(finance->end(), kNow);

    // The till is left open past midnight: an expense of the new day is still listed.
    AppClock::FixedNow nextDay(localInstant(2026, 3, 11, 0, 30));
    const std::int64_t afterMidnight = addExpense(rub(300), "bank", localInstant(2026, 3, 11, 0, 20));
    loadNow();
    EXPECT_EQ(finance->end(), localInstant(2026, 3, 11, 0, 30));
    EXPECT_EQ(listedIds(), (std::vector<std::int64_t>{afterMidnight}));

    // A period the user chose does not follow the clock.
    finance->setPeriod(localInstant(2026, 3, 1), localInstant(2026, 3, 10));
    reads->waitIdle();
    EXPECT_TRUE(finance->expenses().empty());
    AppClock::FixedNow later(localInstant(2026, 3, 12, 9));
    // A later clock and a new load do not move the end of a picked period.
    loadNow();
    EXPECT_EQ(finance->end(), localInstant(2026, 3, 10));
    EXPECT_TRUE(finance->expenses().empty());
}

TEST_F(FinanceViewModelTest, ARefusedWriteChangesNothingAndReloadsNothing) {
    // The drawer then holds 150 ₽; the kept cash expense takes 100 ₽, leaving 50 ₽, so 60 ₽ in
    // cash is above the drawer.
    sellForCash({{teaId, 1}});  // 150,00 ₽ in the drawer
    const std::int64_t kept = addExpense(rub(100), "cash", kNow - 60);
    loadNow();
    QSignalSpy changed(finance.get(), &FinanceViewModel::changed);

    struct Case {
        const char* name;
        std::function<void()> write;
        std::string refusal;
    };
    const Case cases[] = {
        {"cash above the drawer",
         [&] { finance->addExpense(rub(60), categoryId("rent"), "", "", cashierId, "", "cash", kNow); },
         "В кассе недостаточно наличных"},
        {"zero amount",
         [&] { finance->addExpense(Money::zero, categoryId("rent"), "", "", cashierId, "", "bank", kNow); },
         "Введите сумму расхода"},
        {"blank reason", [&] { finance->deleteExpense(kept, "  "); }, "Укажите причину удаления"},
        {"unknown expense", [&] { finance->deleteExpense(kept + 100, "ошибка"); }, "Расход не найден"},
    };
    // Each write throws before anything is scheduled, so loading() stays false after every case.
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.write), c.refusal) << c.name;
        EXPECT_FALSE(finance->loading()) << c.name;
    }
    // No refusal emits changed, and only the kept expense is in the table.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);

    // The same amount from the bank account is recorded, and the list follows.
    const std::int64_t id = finance->addExpense(rub(60), categoryId("rent"), "", "", cashierId, "", "bank", kNow);
    reads->waitIdle();
    EXPECT_EQ(listedIds(), (std::vector<std::int64_t>{id, kept}));
    // A delete with a non-blank reason removes the row, and the reload drops it from the list.
    finance->deleteExpense(kept, "Записан дважды");
    reads->waitIdle();
    EXPECT_EQ(listedIds(), (std::vector<std::int64_t>{id}));
}

TEST_F(FinanceViewModelTest, AFailedLoadIsKeptAsItsMessageAndTheNextGoodLoadClearsIt) {
    addExpense(rub(100), "bank", kNow - 60);
    loadNow();
    // Renaming the table makes the next read of expenses fail.
    db().execute("ALTER TABLE expenses RENAME TO expenses_away");
    loadNow();
    EXPECT_FALSE(finance->loading());
    // The failure is kept as a message naming the missing table.
    EXPECT_NE(finance->loadError().find("expenses"), std::string::npos) << finance->loadError();
    // What was shown before stays.
    EXPECT_EQ(finance->expenses().size(), 1u);

    db().execute("ALTER TABLE expenses_away RENAME TO expenses");
    // With the table back, the next good load clears the message.
    loadNow();
    EXPECT_EQ(finance->loadError(), "");
    EXPECT_EQ(finance->expenses().size(), 1u);
}

}  // namespace
}  // namespace kavro::test
