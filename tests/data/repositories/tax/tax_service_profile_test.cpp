/*
 * Checks the tax profile and its text codes, date-based lookup of tax settings, and the checks on
 * patents and contributions. Every stored time is UTC text written from Moscow local input, and
 * settings compare those texts directly. The local-versus-UTC cases here pin down which day a
 * value lands on.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/repositories/tax/tax_fixture.h"

namespace kavro::test {
namespace {

using TaxProfileTest = TaxFixture;

// With no saved profile: a sole proprietor, no regime, no employees.
TEST_F(TaxProfileTest, ANewDatabaseIsASoleProprietorWithoutARegime) {
    const TaxProfile p = tax().profile();
    EXPECT_EQ(p.businessForm(), BusinessForm::ip);
    EXPECT_EQ(p.regime(), TaxRegime::none);
    EXPECT_FALSE(p.hasEmployees());
}

// Each save overwrites form, regime and the employees flag, and clears region_code. configured_at
// keeps its first value, and updated_at gets set.
TEST_F(TaxProfileTest, SavingTwiceKeepsTheFirstConfigurationTime) {
    tax().saveProfile(BusinessForm::ooo, true, TaxRegime::usnIncomeExpense);
    // Backdates configured_at and sets a region, so the next save shows which fields it keeps and
    // which it resets.
    db().execute("UPDATE tax_profile SET configured_at = '2026-01-05 08:00:00', region_code = '77'");
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::psn);

    const SqlRow row = rows("SELECT * FROM tax_profile")[0];
    EXPECT_EQ(row["business_form"].text(), "ip");
    EXPECT_EQ(row["tax_regime"].text(), "psn");
    EXPECT_EQ(row["has_employees"].integer(), 0);
    EXPECT_EQ(row["region_code"].text(), "");
    EXPECT_EQ(row["configured_at"].text(), "2026-01-05 08:00:00");
    EXPECT_FALSE(row["updated_at"].isNull());

    tax().saveProfile(BusinessForm::ooo, true, TaxRegime::usnIncome);
    const TaxProfile p = tax().profile();
    EXPECT_EQ(p.businessForm(), BusinessForm::ooo);
    EXPECT_EQ(p.regime(), TaxRegime::usnIncome);
    EXPECT_TRUE(p.hasEmployees());
}

// Codes must match exactly. Upper-case 'OOO' and the unknown 'patent' both fall back to ip and
// none.
TEST_F(TaxProfileTest, StoredTextsThatAreNoCodeReadAsTheDefaults) {
    db().execute("UPDATE tax_profile SET business_form = 'OOO', tax_regime = 'patent'");
    EXPECT_EQ(tax().profile().businessForm(), BusinessForm::ip);
    EXPECT_EQ(tax().profile().regime(), TaxRegime::none);
}

// The seeded usn_income_rate is in force from the start of 2026 in UTC. Among rows in force, the
// latest start wins.
TEST_F(TaxProfileTest, ConfigOnTakesTheLatestValueInForceComparedAsText) {
    EXPECT_EQ(tax().configOn("usn_income_rate", local(2026, 3, 1)).value(), "6");
    EXPECT_EQ(tax().configOn("psn_income_limit", local(2026, 3, 1)).asMoney(), rub(60'000'000));

    const std::string refused =
        "Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите налоговые настройки.";
    EXPECT_EQ(refusal([&] { tax().configOn("usn_income_rate", local(2025, 12, 31, 12)); }), refused);
    // Half past midnight in Moscow is still 2025 in UTC.
    EXPECT_EQ(refusal([&] { tax().configOn("usn_income_rate", local(2026, 1, 1, 0, 30)); }), refused);
    // 03:00 in Moscow is 00:00 UTC on 1 January, the first moment the seeded rate applies.
    EXPECT_EQ(tax().configOn("usn_income_rate", local(2026, 1, 1, 3)).value(), "6");
    EXPECT_EQ(refusal([&] { tax().configOn("no_such_code", local(2026, 3, 1)); }),
              "Для «no_such_code» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");

    // A later row takes over only from its own start. Before it, the seeded 6 still applies.
    setConfig("usn_income_rate", "4", "2027-01-01");
    EXPECT_EQ(tax().configOn("usn_income_rate", local(2026, 12, 31, 12)).value(), "6");
    EXPECT_EQ(tax().configOn("usn_income_rate", local(2027, 2, 1)).value(), "4");

    // A bare date as valid_to sorts before every time of its day: in force up to the day before.
    setConfig("usn_min_tax_rate", "3", "2026-06-01", "2026-06-30");
    setConfig("usn_min_tax_rate", "1", "2026-07-01");
    EXPECT_EQ(tax().configOn("usn_min_tax_rate", local(2026, 6, 29, 23)).value(), "3");  // 20:00 UTC on the 29th
    // 09:00 UTC on the 30th sorts after the bare '2026-06-30', and the July row has not started,
    // so the seeded value applies.
    EXPECT_EQ(tax().configOn("usn_min_tax_rate", local(2026, 6, 30, 12)).value(), "1");  // the seeded row
}

// Name and number are trimmed before the empty check and before storing. The end must be strictly
// after the start.
TEST_F(TaxProfileTest, PatentsNeedANameAndAPeriodThatEndsAfterItStarts) {
    const Instant from = local(2026, 1, 1);
    EXPECT_EQ(refusal([&] { tax().savePatent(rub(30'000), "  ", "", from, local(2026, 12, 31)); }), "Назовите патент");
    EXPECT_EQ(refusal([&] { tax().savePatent(rub(30'000), "Розница", "", from, from); }),
              "Период патента задан неверно");
    EXPECT_EQ(refusal([&] { tax().savePatent(rub(30'000), "Розница", "", from, from - 1); }),
              "Период патента задан неверно");
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents"), 0);

    // Local midnight of 1 January is stored as 21:00 UTC the day before. Cost 30 000,00 ₽ is 3 000
    // 000 kopecks.
    const std::int64_t id = tax().savePatent(rub(30'000), "  Розница ", " 7701-1 ", from, from + 86400);
    const SqlRow row = rows("SELECT * FROM patents WHERE id = ?", {id})[0];
    EXPECT_EQ(row["name"].text(), "Розница");
    EXPECT_EQ(row["number"].text(), "7701-1");
    EXPECT_EQ(row["valid_from"].text(), "2025-12-31 21:00:00");
    EXPECT_EQ(row["valid_to"].text(), "2026-01-01 21:00:00");
    EXPECT_EQ(row["cost_minor"].integer(), 3'000'000);
    EXPECT_EQ(row["archived"].integer(), 0);
}

// Only positive amounts are accepted. Only contribution rows count toward the sum: the directly
// inserted 'fine' of 7,00 ₽ in February is ignored.
TEST_F(TaxProfileTest, ContributionsAreSummedOverTheLocalDaysOfThePeriod) {
    EXPECT_EQ(refusal([&] { tax().recordContribution(Money::zero, "", local(2026, 3, 1)); }), "Введите сумму взноса");
    EXPECT_EQ(refusal([&] { tax().recordContribution(kop(-100), "", local(2026, 3, 1)); }), "Введите сумму взноса");

    // Its UTC stamp is in 2025, yet it counts in Q1 because periods are read as local days. The
    // note is stored trimmed.
    tax().recordContribution(rub(10'000), "  I квартал ", local(2026, 1, 1, 0, 30));  // UTC still 2025
    tax().recordContribution(rub(5'000), "", local(2026, 3, 31, 23, 59, 59));
    tax().recordContribution(kop(1), "", local(2026, 4, 1));
    db().execute("INSERT INTO tax_payments (kind, amount_minor, paid_at) VALUES ('fine', 700, '2026-02-01 10:00:00')");

    EXPECT_EQ(rows("SELECT note FROM tax_payments ORDER BY id")[0]["note"].text(), "I квартал");
    EXPECT_EQ(tax().contributionsPaid(local(2026, 1, 1), local(2026, 3, 31)), rub(15'000));
    EXPECT_EQ(tax().contributionsPaid(local(2026, 4, 1), local(2026, 4, 1)), kop(1));
    EXPECT_EQ(tax().contributionsPaid(local(2026, 5, 1), local(2026, 5, 31)), Money::zero);
}

}  // namespace
}  // namespace kavro::test
