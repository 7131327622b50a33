/*
 * Checks the tax service's income book, both kudirRows for a period and the kudirCsv text a file
 * is written from, and then the tax calendar. Rows are numbered from 1 in order of their instants,
 * a sale ahead of a return at the same instant, and returns carry negative income. The CSV opens
 * with a warning line and a header, quotes the document and description fields, writes amounts
 * with a decimal comma and non-breaking group spaces, and ends with a total line. Sales and
 * returns are inserted as raw rows through TaxFixture.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/tax/tax_fixture.h"
#include "domain/tax/kudir_csv.h"

namespace kavro::test {
namespace {

using TaxBookTest = TaxFixture;

const char* const kOpening =
    "\xEF\xBB\xBF"
    "Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или налоговым консультантом.\n"
    "№;Дата;Документ;Содержание операции;Доход\n";
const char* const kCash = "Выручка от розничной продажи, наличные";
// Card and mixed sales both get this cashless wording.
const char* const kCashless = "Выручка от розничной продажи, безналичная оплата (сверьте дату с банковской выпиской)";
const char* const kReturn = "Возврат покупателю — уменьшение дохода";

// Worked total: 0,99 + 300 + 1 500 − 300 − 1 500,50 = 0,49 ₽, and the next month's sale stays out.
TEST_F(TaxBookTest, ASaleBeforeItsReturnAtTheSameInstantAndTheTotal) {
    const Instant noon = local(2026, 3, 5, 12);
    const std::int64_t mixed = insertSale(local(2026, 3, 5, 12), "mixed", rub(300));
    // Inserted later but at the same instant: the sale still comes first.
    insertReturn(mixed, noon, rub(300), "ВЗ-2026-000001");
    const std::int64_t cash = insertSale(noon, "cash", rub(1'500));
    // A return with no number of its own is labelled after its sale's receipt number instead.
    insertReturn(cash, local(2026, 3, 6, 9), kop(150'050));
    const std::int64_t card = insertSale(local(2026, 3, 1, 0, 5), "card", kop(99));
    insertSale(local(2026, 4, 1, 0, 5), "cash", rub(1));  // next month

    const std::vector<KudirRow> rows = tax().kudirRows(local(2026, 3, 1), local(2026, 3, 31));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].number(), 1);
    EXPECT_EQ(rows[0].date(), local(2026, 3, 1, 0, 5));
    EXPECT_EQ(rows[0].document(), "Чек №" + std::to_string(card));
    EXPECT_EQ(rows[4].number(), 5);
    EXPECT_EQ(rows[4].incomeMoney(), kop(-150'050));

    const std::string m = std::to_string(mixed);
    const std::string c = std::to_string(cash);
    EXPECT_EQ(tax().kudirCsv(local(2026, 3, 1), local(2026, 3, 31)),
              std::string(kOpening) + "1;01.03.2026;\"Чек №" + std::to_string(card) + "\";\"" + kCashless +
                  "\";0,99\n" + "2;05.03.2026;\"Чек №" + m + "\";\"" + kCashless + "\";300,00\n" +
                  "3;05.03.2026;\"Чек №" + c + "\";\"" + kCash + "\";1\u00A0500,00\n" +
                  "4;05.03.2026;\"ВЗ-2026-000001\";\"" + kReturn + "\";-300,00\n" + "5;06.03.2026;\"Возврат к чеку №" +
                  c + "\";\"" + kReturn + "\";-1\u00A0500,50\n" + ";;;Итого;0,49\n");
}

TEST_F(TaxBookTest, ASaleAndItsFullReturnNetToZero) {
    const std::int64_t sale = insertSale(local(2026, 3, 5, 10), "cash", rub(1'500));
    insertReturn(sale, local(2026, 3, 6, 10), rub(1'500));
    const std::string s = std::to_string(sale);
    EXPECT_EQ(tax().kudirCsv(local(2026, 3, 1), local(2026, 3, 31)),
              std::string(kOpening) + "1;05.03.2026;\"Чек №" + s + "\";\"" + kCash + "\";1\u00A0500,00\n" +
                  "2;06.03.2026;\"Возврат к чеку №" + s + "\";\"" + kReturn + "\";-1\u00A0500,00\n" +
                  ";;;Итого;0,00\n");
    EXPECT_EQ(tax().kudirCsv(local(2026, 5, 1), local(2026, 5, 31)), std::string(kOpening) + ";;;Итого;0,00\n");
}

TEST_F(TaxBookTest, RowsFollowTheInstantsEvenWhereTheStoredTextSortsOtherwise) {
    // Fixture times are local, three hours ahead of the stored UTC text. The ISO row below is
    // 11:00 local, so it must come first though its text sorts last.
    const std::int64_t later = insertSale(local(2026, 3, 5, 13), "cash", rub(2));  // 10:00 UTC
    // An older file's ISO text sorts after the blank-separated form of the same day.
    db().execute(
        "INSERT INTO sales (total_minor, payment_method, created_at) VALUES (100, 'card', "
        "'2026-03-05T08:00:00Z')");
    const std::int64_t earlier = db().lastInsertRowid();
    insertReturn(later, local(2026, 3, 5, 12), rub(1));  // 09:00 UTC, between the two

    const std::vector<KudirRow> rows = tax().kudirRows(local(2026, 3, 1), local(2026, 3, 31));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].document(), "Чек №" + std::to_string(earlier));
    EXPECT_EQ(rows[0].date(), local(2026, 3, 5, 11));
    EXPECT_EQ(rows[1].incomeMoney(), rub(-1));
    EXPECT_EQ(rows[2].document(), "Чек №" + std::to_string(later));
    EXPECT_EQ(rows[2].number(), 3);
}

// The book written as it is read is the book of its rows: across local midnights (the dates are
// worked out once a day), with returns among the sales, and where a stored time sorts out of
// order or cannot be read.
TEST_F(TaxBookTest, TheTextIsTheTextOfItsRowsWhateverTheStoredTimes) {
    // Twelve sales over four days; each 23:59 sale is returned at the next local midnight, with a
    // number on even days, so returns fall among the next day's sales.
    for (int day = 1; day <= 4; ++day) {
        for (const int hour : {0, 2, 23}) {
            const std::int64_t sale = insertSale(local(2026, 3, day, hour, 59), hour == 2 ? "cash" : "card", rub(day));
            if (hour == 23) insertReturn(sale, local(2026, 3, day + 1, 0), rub(1), day % 2 == 0 ? "ВЗ-1" : "");
        }
    }
    // Whatever is stored, the text must equal kudirCsvText applied to the rows, so the file and
    // the rows shown never differ.
    const auto sameAsRows = [&](const char* label) {
        SCOPED_TRACE(label);
        EXPECT_EQ(tax().kudirCsv(local(2026, 3, 1), local(2026, 3, 31)),
                  kudirCsvText(tax().kudirRows(local(2026, 3, 1), local(2026, 3, 31))));
    };
    sameAsRows("times in order");
    db().execute(
        "INSERT INTO sales (total_minor, payment_method, created_at) VALUES (100, 'card', '2026-03-02T08:00:00Z')");
    sameAsRows("a text that sorts after later times");
    db().execute("INSERT INTO sale_returns (sale_id, total_minor, created_at) VALUES (1, 5, '2026-03-03 xx')");
    sameAsRows("a time that cannot be read");
}

// A patent's deadline is its end date moved off a weekend, and the calendar keeps only the current
// year's deadlines.
TEST_F(TaxBookTest, CalendarOfTheCurrentYearWithThePatentsOfThatYear) {
    EXPECT_TRUE(tax().calendar().empty());

    tax().saveProfile(BusinessForm::ooo, false, TaxRegime::psn);
    tax().savePatent(rub(10'000), "Розница", "", local(2026, 1, 1), local(2026, 3, 28));
    tax().savePatent(rub(10'000), "Ремонт", "", local(2026, 7, 1), local(2026, 12, 31));
    std::vector<TaxDeadline> deadlines = tax().calendar();
    ASSERT_EQ(deadlines.size(), 2u);
    EXPECT_EQ(deadlines[0].title(), "Оплата патента «Розница»");
    EXPECT_EQ(deadlines[0].date(), local(2026, 3, 30));  // 28 March 2026 is a Saturday
    // Days left count from the fixture's current day to the moved deadline.
    EXPECT_EQ(deadlines[0].daysLeft(), 20);
    EXPECT_EQ(deadlines[1].date(), local(2026, 12, 31));
    {
        // FixedNow holds the clock in the next year until the block ends, and the patents, both of
        // the fixture's year, then give no deadlines.
        const AppClock::FixedNow nextYear(local(2027, 1, 15, 12));
        EXPECT_TRUE(tax().calendar().empty());
    }

    tax().saveProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    deadlines = tax().calendar();
    // The income regime for an individual entrepreneur gives seven deadlines, the fifth being the
    // annual declaration.
    ASSERT_EQ(deadlines.size(), 7u);
    EXPECT_EQ(deadlines[4].title(), "Декларация по УСН за 2026 год");
    EXPECT_EQ(deadlines[4].date(), local(2027, 4, 26));

    // The patent system reads the patents, so it needs an income limit in force today.
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::psn);
    // With the limit's config deleted, the calendar refuses instead of returning deadlines without
    // it.
    db().execute("DELETE FROM tax_configs WHERE code = 'psn_income_limit'");
    EXPECT_EQ(refusal([&] { tax().calendar(); }),
              "Для «psn_income_limit» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
}

}  // namespace
}  // namespace kavro::test
