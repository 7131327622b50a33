/*
 * Tests the taxes page's view model against the till's shop by driving it through loads, profile
 * saves, period changes and book exports. After each call the test waits on the background reads
 * before checking figures, the period or files on disk. The fixture makes its own BackgroundReads
 * before the view model and resets them in the reverse order, so the model never holds a queue
 * that is already gone. The cases cover three things: which regime's estimates hold values or
 * refusals, how the period's end follows the clock until a period is picked, and how the book
 * export names, replaces and cleans up its files.
 */
#include "ui/view_models/taxes_view_model.h"

#include <QObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/time/app_clock.h"
#include "data/repositories/tax/tax_service.h"
#include "support/qt/qt_application.h"
#include "till_view_model_fixture.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

// Reads in binary and through the whole buffer, so the leading mark and the line endings come back
// exactly as written and can be compared byte for byte.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The till's shop (2026-03-10 12:00 Moscow time) with the taxes page's view model on it.
class TaxesViewModelTest : public TillViewModelFixture {
protected:
    // This class's reads shadows the base fixture's member of the same name. The taxes model
    // therefore posts to its own queue, and only that queue is drained by the waitIdle calls
    // below.
    void SetUp() override {
        TillViewModelFixture::SetUp();
        reads = std::make_unique<BackgroundReads>(repo().database());
        taxes = std::make_unique<TaxesViewModel>(repo(), *reads);
    }
    // Resets the model before the queue it was given by reference, the reverse of SetUp.
    void TearDown() override {
        taxes.reset();
        reads.reset();
    }

    // The sales table takes the database's own time; the case's sale is put an hour before now.
    void soldAnHourAgo(const std::vector<std::pair<std::int64_t, double>>& lines) {
        const Sale sale = sellForCash(lines);
        // Because created_at is written as the fixed kNow less 3600 seconds, the sale falls inside
        // a period that ends at now.
        db().execute("UPDATE sales SET created_at = ? WHERE id = ?", {Period::formatForSql(kNow - 3600), sale.id()});
    }

    // Loads, drains the queue and returns the figures. When none arrived, it throws with loadError
    // so the case stops with the reason instead of dereferencing an empty optional.
    const TaxFigures& loaded() {
        taxes->load();
        reads->waitIdle();
        if (!taxes->figures()) throw std::logic_error("no figures: " + taxes->loadError());
        return *taxes->figures();
    }

    // Declared before reads and taxes, so it is destroyed after both.
    QtApplicationScope app;
    std::unique_ptr<BackgroundReads> reads;
    std::unique_ptr<TaxesViewModel> taxes;
};

TEST_F(TaxesViewModelTest, EachRegimeReadsItsOwnFiguresAndARefusedOneStandsInItsPlace) {
    soldAnHourAgo({{teaId, 2}});
    // With the regime still none, the period already starts at the year's start but no income
    // register lines are read.
    EXPECT_EQ(taxes->first(), localInstant(2026, 1, 1));
    EXPECT_EQ(loaded().profile.regime(), TaxRegime::none);
    EXPECT_TRUE(loaded().incomeRegister.empty());

    // Saving the profile reloads by itself: after waitIdle only the USN-income estimate and the
    // calendar hold values, and two teas show as an income of 300.
    taxes->saveProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    reads->waitIdle();
    const TaxFigures& income = *taxes->figures();
    ASSERT_TRUE(income.usnIncome.value.has_value());
    EXPECT_EQ(income.usnIncome.value->incomeMoney(), rub(300));
    EXPECT_FALSE(income.usnExpense.value.has_value());
    EXPECT_FALSE(income.patents.value.has_value());
    ASSERT_TRUE(income.calendar.value.has_value());
    EXPECT_EQ(income.incomeRegister.size(), 1u);

    // A rate with no value in force for the period is refused in the estimate's place alone.
    db().execute(
        "UPDATE tax_configs SET valid_from = '2027-01-01' WHERE code IN ('usn_income_rate', 'psn_income_limit')");
    // The patent limit is moved out of force too, but under USN income only the rate's refusal
    // shows; the limit matters once the regime switches to patents below.
    const TaxFigures& refused = loaded();
    EXPECT_FALSE(refused.usnIncome.value.has_value());
    EXPECT_EQ(refused.usnIncome.refusal,
              "Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
    EXPECT_TRUE(refused.calendar.value.has_value());
    EXPECT_EQ(refused.incomeRegister.size(), 1u);
    EXPECT_EQ(taxes->loadError(), "");

    // On patents the limit is read by both the patents and the calendar.
    taxes->saveProfile(BusinessForm::ip, false, TaxRegime::psn);
    // The limit is still out of force when the regime becomes patents, so both refusals name its
    // code while the register keeps its one line.
    reads->waitIdle();
    const TaxFigures& patents = *taxes->figures();
    EXPECT_NE(patents.patents.refusal.find("«psn_income_limit»"), std::string::npos);
    EXPECT_NE(patents.calendar.refusal.find("«psn_income_limit»"), std::string::npos);
    EXPECT_EQ(patents.incomeRegister.size(), 1u);
}

TEST_F(TaxesViewModelTest, ThePeriodEndsAtEachLoadUntilOneIsPicked) {
    loaded();
    EXPECT_EQ(taxes->last(), kNow);
    // Before a period is picked, each load ends the period at the clock's now, so a clock one day
    // on moves last() by 86400 seconds.
    AppClock::FixedNow later(kNow + 86400);
    loaded();
    EXPECT_EQ(taxes->last(), kNow + 86400);
    taxes->setPeriod(localInstant(2026, 2, 1), localInstant(2026, 2, 28));
    reads->waitIdle();
    AppClock::FixedNow evenLater(kNow + 2 * 86400);
    // Once setPeriod has picked an end, a later load keeps it even with the clock two days on,
    // until showYearToDate returns to the year's start and the current time.
    loaded();
    EXPECT_EQ(taxes->last(), localInstant(2026, 2, 28));
    taxes->showYearToDate();
    reads->waitIdle();
    EXPECT_EQ(taxes->first(), localInstant(2026, 1, 1));
    EXPECT_EQ(taxes->last(), kNow + 2 * 86400);
}

TEST_F(TaxesViewModelTest, TheBookIsNamedAfterThePeriodsFirstMonthAndReplacesItsFileWithOneByteOrderMark) {
    struct Case {
        Instant first;
        const char* name;
    };
    // Only the month of the first instant matters, read in local time: a start mid-month names
    // that month, and one minute before a new year still names the old year's last month.
    for (const Case& c :
         {Case{localInstant(2026, 1, 1), "kudir-2026-01.csv"}, Case{localInstant(2026, 5, 15), "kudir-2026-05.csv"},
          Case{localInstant(2025, 12, 31, 23, 59), "kudir-2025-12.csv"}}) {
        EXPECT_EQ(TaxesViewModel::bookFileName(c.first), c.name);
    }

    QObject receiver;
    std::string path;
    const auto exportNow = [&] {
        // Cleared before each export, so a success callback that never fires leaves the path empty
        // and the comparison fails.
        path.clear();
        taxes->exportBook(
            &receiver, [&](const std::string& written) { path = written; },
            [](std::exception_ptr) { ADD_FAILURE() << "the export failed"; });
        reads->waitIdle();
    };
    exportNow();
    const std::filesystem::path expected =
        std::filesystem::path(repo().database().directory()) / "exports" / "kudir-2026-01.csv";
    EXPECT_EQ(path, expected.string());
    const std::string first = fileText(expected);
    EXPECT_EQ(first, repo().tax().kudirCsv(localInstant(2026, 1, 1), kNow));
    // The file must match kudirCsv for the same period, begin with the three-byte mark at offset
    // 0, and hold it nowhere after.
    EXPECT_EQ(first.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(first.find("\xEF\xBB\xBF", 3), std::string::npos);

    soldAnHourAgo({{teaId, 1}});
    exportNow();
    EXPECT_NE(fileText(expected), first);
    EXPECT_NE(fileText(expected).find("150,00"), std::string::npos);
    // A second export after a new one-tea sale overwrites the same file, now carrying the 150,00
    // line, and the exports folder still holds just that one file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(expected.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(TaxesViewModelTest, WhatAStoppedBookExportLeftIsRemovedByTheNextOne) {
    const std::filesystem::path exports = std::filesystem::path(repo().database().directory()) / "exports";
    std::filesystem::create_directories(exports);
    // The last two are not the book's: the sales export cleans up its own, and the user's are kept.
    for (const char* name : {"kudir-2026-01.csv.tmp", "kudir-2025-12.csv.tmp", "sales-2026-03-10.csv.tmp",
                             "kudir-notes.csv.tmp", "notes.tmp"}) {
        std::ofstream(exports / name) << "обрывок";
    }
    QObject receiver;
    taxes->exportBook(
        &receiver, [](const std::string&) {}, [](std::exception_ptr) { ADD_FAILURE() << "failed"; });
    reads->waitIdle();

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(exports)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // Any month's book leftover is removed. kudir-notes.csv.tmp survives, which shows the prefix
    // alone is not enough for a file to count as the book's.
    EXPECT_EQ(names, (std::vector<std::string>{"kudir-2026-01.csv", "kudir-notes.csv.tmp", "notes.tmp",
                                               "sales-2026-03-10.csv.tmp"}));
}

}  // namespace
}  // namespace kavro::test
