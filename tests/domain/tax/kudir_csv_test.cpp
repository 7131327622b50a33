/*
 * Checks kudirCsvText, which writes income book rows as semicolon-separated text: a fixed opening,
 * one line per row, then a total line. Dates are day.month.year in local time, and the document
 * and description are quoted. Money uses a decimal comma and no-break spaces between thousands.
 */
#include "domain/tax/kudir_csv.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kavro {
namespace {

// The bytes, notice and column header that every export starts with.
const char* const kOpening =
    "\xEF\xBB\xBF"
    "Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или налоговым консультантом.\n"
    "№;Дата;Документ;Содержание операции;Доход\n";

TEST(KudirCsv, RowsThenTheTotalEachEndedByALineFeed) {
    // The dates come from localInstant and are written in local time, so the zone is fixed to keep
    // them on the expected days.
    const test::ScopedEnv tz("TZ", "Europe/Moscow");
    const std::vector<KudirRow> rows = {
        KudirRow({.number = 1,
                  .date = localInstant(2026, 3, 5, 10, 15),
                  .document = "Чек №7",
                  .description = "Выручка от розничной продажи, наличные",
                  .incomeMoney = Money::fromMinor(150'000)}),
        KudirRow({.number = 2,
                  .date = localInstant(2026, 3, 6, 9),
                  .document = "ВЗ-2026-000001",
                  .description = "Возврат покупателю — уменьшение дохода",
                  .incomeMoney = Money::fromMinor(-150'000)}),
        KudirRow({.number = 3,
                  .date = localInstant(2026, 3, 31, 23, 59),
                  .document = "Чек №9",
                  .description = "Выручка",
                  .incomeMoney = Money::fromMinor(123'456'789)}),
    };
    // The total sums the signed amounts: 150000 − 150000 + 123456789 = 123456789 kopecks.
    EXPECT_EQ(kudirCsvText(rows),
              std::string(kOpening) +
                  "1;05.03.2026;\"Чек №7\";\"Выручка от розничной продажи, наличные\";1\u00A0500,00\n"
                  "2;06.03.2026;\"ВЗ-2026-000001\";\"Возврат покупателю — уменьшение дохода\";"
                  "-1\u00A0500,00\n"
                  "3;31.03.2026;\"Чек №9\";\"Выручка\";1\u00A0234\u00A0567,89\n"
                  ";;;Итого;1\u00A0234\u00A0567,89\n");
}

TEST(KudirCsv, AnEmptyBookHasTheOpeningLinesAndAZeroTotal) {
    // With no rows only the opening and a zero total remain.
    EXPECT_EQ(kudirCsvText({}), std::string(kOpening) + ";;;Итого;0,00\n");
}

}  // namespace
}  // namespace kavro
