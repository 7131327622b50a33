/*
 * Checks migration 11 on a database opened at schema version 10. After migrateTo(11) there must be
 * one default tax profile row and five tax parameters in tax_configs, compared field by field with
 * seededParameters() in id order. The constraints of the new tables are probed with statements
 * expected to throw SqliteError. A rerun of the step through runAgain(11) must keep a parameter
 * row the shop already holds, add the missing codes and leave the profile as it was.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

class M011TaxModuleTest : public LateMigrationTest {
protected:
    // Each test starts at schema version 10, one below the migration under test.
    void SetUp() override { openAt(10); }
};

// Expected contents of one seeded tax_configs row. valid_from, valid_to and checked_at are the
// same for every row, so the test checks them directly.
struct SeededParameter {
    std::string code;
    std::string value;
    std::string source;
    std::string note;
    std::string checksum;  // first 16 hex digits of SHA-1 of "code=value@2026-01-01"
};

// Built once as a function-local static. Its order must match the ids the migration gives the
// rows, since the test compares them by position under ORDER BY id.
const std::vector<SeededParameter>& seededParameters() {
    // The psn_income_limit value is in minor units, as its note says: 6000000000 / 100 =
    // 60,000,000 in major units.
    static const std::vector<SeededParameter> parameters = {
        {"usn_income_rate", "6", "НК РФ, ст. 346.20 п. 1",
         "Базовая ставка УСН «Доходы». Регион может снизить до 1 % — уточните ставку своего региона у бухгалтера.",
         "4cfcf3d77966af5d"},
        {"usn_expense_rate", "15", "НК РФ, ст. 346.20 п. 2",
         "Базовая ставка УСН «Доходы минус расходы». Регион может снизить до 5 %.", "9474aab106299323"},
        {"usn_min_tax_rate", "1", "НК РФ, ст. 346.18 п. 6",
         "Минимальный налог от доходов при УСН «Доходы минус расходы».", "f00c13cc1a37c77a"},
        {"psn_income_limit", "6000000000", "НК РФ, ст. 346.45 п. 6",
         "Лимит доходов по всем патентам, в копейках (60 млн ₽). При превышении право на патент теряется с "
         "начала периода.",
         "eb85322a8cb55b8a"},
        {"usn_employee_reduction_limit", "50", "НК РФ, ст. 346.21 п. 3.1",
         "С работниками налог УСН «Доходы» уменьшается на взносы не более чем наполовину; ИП без работников — "
         "без ограничения.",
         "d9a343184c8ea9f7"},
    };
    return parameters;
}

TEST_F(M011TaxModuleTest, StartsTheProfileAsAnEntrepreneurWithoutRegimeAndSeedsTheTaxParameters) {
    migrateTo(11);

    const auto profiles = rows("SELECT * FROM tax_profile");
    // The profile table holds a single row with id 1 and a 'none' regime. region_code starts as an
    // empty string, not NULL, while both timestamps stay NULL.
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]["id"].toInt(), 1);
    EXPECT_EQ(profiles[0]["business_form"].text(), "ip");
    EXPECT_EQ(profiles[0]["tax_regime"].text(), "none");
    EXPECT_EQ(profiles[0]["has_employees"].toInt(), 0);
    EXPECT_EQ(profiles[0]["region_code"].text(), "");
    EXPECT_TRUE(profiles[0]["configured_at"].isNull());
    EXPECT_TRUE(profiles[0]["updated_at"].isNull());

    const auto configs = rows("SELECT * FROM tax_configs ORDER BY id");
    ASSERT_EQ(configs.size(), seededParameters().size());
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const SeededParameter& expected = seededParameters()[i];
        SCOPED_TRACE(expected.code);
        EXPECT_EQ(configs[i]["code"].text(), expected.code);
        EXPECT_EQ(configs[i]["value"], SqlValue(expected.value));
        EXPECT_EQ(configs[i]["valid_from"].text(), "2026-01-01");
        EXPECT_TRUE(configs[i]["valid_to"].isNull());
        EXPECT_EQ(configs[i]["source"].text(), expected.source);
        EXPECT_EQ(configs[i]["note"].text(), expected.note);
        EXPECT_EQ(configs[i]["checksum"].text(), expected.checksum);
        // checked_at is only required to be non-empty, since its value is not part of the seed
        // list.
        EXPECT_FALSE(configs[i]["checked_at"].text().empty());
    }
    EXPECT_TRUE(indexExists("idx_tax_configs_code"));
    // Both counts are non-negative, so a sum of 0 means both tables start empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents") + count("SELECT COUNT(*) FROM tax_payments"), 0);
}

TEST_F(M011TaxModuleTest, TaxTablesRefuseASecondProfileAndEmptyPayments) {
    migrateTo(11);

    // A second profile id is refused, and has_employees is refused at 2.
    EXPECT_THROW(db().exec("INSERT INTO tax_profile (id) VALUES (2)"), SqliteError);
    EXPECT_THROW(db().exec("UPDATE tax_profile SET has_employees = 2"), SqliteError);
    // A zero payment is refused. The next insert shows that amount is derived from amount_minor
    // (1234567 / 100 = 12345.67) and that kind defaults to 'contribution'.
    EXPECT_THROW(db().exec("INSERT INTO tax_payments (amount_minor, paid_at) VALUES (0, '2026-03-01')"), SqliteError);
    db().exec("INSERT INTO tax_payments (amount_minor, paid_at) VALUES (1234567, '2026-03-01')");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT amount FROM tax_payments").real(), 12345.67);
    EXPECT_EQ(db().scalar("SELECT kind FROM tax_payments").text(), "contribution");
    EXPECT_THROW(db().exec("INSERT INTO patents (name, valid_from, valid_to, archived) VALUES "
                           "('Розница', '2026-01-01', '2026-12-31', 3)"),
                 SqliteError);
}

TEST_F(M011TaxModuleTest, ACodeThatAlreadyHasARowKeepsItAndTheOthersAreAdded) {
    migrateTo(11);
    // Replaces the seed with one shop-owned usn_income_rate row that differs in every field,
    // including an empty checksum, and sets a regime so that a reset of the profile would show.
    db().exec(
        "DELETE FROM tax_configs;"
        "INSERT INTO tax_configs (code, value, valid_from, source, checksum, note) VALUES"
        " ('usn_income_rate', '4', '2025-01-01', 'Закон области', '', 'Своя ставка');"
        "UPDATE tax_profile SET tax_regime = 'usn_income';");

    runAgain(11);

    const auto own = rows("SELECT * FROM tax_configs WHERE code = 'usn_income_rate'");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["value"].text(), "4");
    EXPECT_EQ(own[0]["valid_from"].text(), "2025-01-01");
    EXPECT_EQ(own[0]["source"].text(), "Закон области");
    EXPECT_EQ(own[0]["checksum"].text(), "");
    EXPECT_EQ(own[0]["note"].text(), "Своя ставка");
    // Five rows with five distinct codes: the kept row plus the four seeded codes that were
    // missing, and no second usn_income_rate.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tax_configs"), 5);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT code) FROM tax_configs"), 5);
    // A re-added code gets its seeded checksum, as on a first run.
    EXPECT_EQ(db().scalar("SELECT checksum FROM tax_configs WHERE code = 'psn_income_limit'").text(),
              "eb85322a8cb55b8a");
    // The profile row is not reset.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tax_profile"), 1);
    EXPECT_EQ(db().scalar("SELECT tax_regime FROM tax_profile").text(), "usn_income");
}

}  // namespace
}  // namespace kavro::test
