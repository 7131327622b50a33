/*
 * Checks three kinds of stored value: the codes for tax regime and business form, a tax profile
 * read from a SQL row, and a TaxConfigValue read as a number and as money. Reading is exact and
 * case-sensitive. An unknown value falls back to none or ip, or to zero, and never fails.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "domain/tax/business_form.h"
#include "domain/tax/tax_config_value.h"
#include "domain/tax/tax_profile.h"
#include "domain/tax/tax_regime.h"

namespace kavro {
namespace {

// Only the exact lower-case codes are recognised. Empty, upper-case or shortened codes all read as
// none, and each regime survives the round trip through its code.
TEST(TaxCodes, StoredRegimeAndFormReadLenientlyAndWriteBack) {
    const struct {
        const char* stored;
        TaxRegime regime;
    } regimes[] = {
        {"psn", TaxRegime::psn},
        {"usn_income", TaxRegime::usnIncome},
        {"usn_income_expense", TaxRegime::usnIncomeExpense},
        {"none", TaxRegime::none},
        {"", TaxRegime::none},
        {"USN_INCOME", TaxRegime::none},
        {"usn", TaxRegime::none},
    };
    for (const auto& c : regimes) EXPECT_EQ(parseTaxRegime(c.stored), c.regime) << c.stored;
    for (TaxRegime r : {TaxRegime::none, TaxRegime::psn, TaxRegime::usnIncome, TaxRegime::usnIncomeExpense}) {
        EXPECT_EQ(parseTaxRegime(taxRegimeCode(r)), r);
    }
    EXPECT_EQ(parseBusinessForm("ooo"), BusinessForm::ooo);
    // Upper-case "OOO" is not the company code and falls back to ip, as the empty code does.
    EXPECT_EQ(parseBusinessForm("OOO"), BusinessForm::ip);
    EXPECT_EQ(parseBusinessForm(""), BusinessForm::ip);
    EXPECT_EQ(businessFormCode(BusinessForm::ooo), "ooo");
    EXPECT_EQ(businessFormCode(BusinessForm::ip), "ip");
}

// Only the form, regime and employees columns matter here, so the id and region_code columns are
// ignored.
TEST(TaxCodes, ProfileRowKeepsFormRegimeAndEmployeesOnly) {
    const TaxProfile p = TaxProfile::fromMap(SqlRow{{"id", 1},
                                                    {"business_form", "ooo"},
                                                    {"tax_regime", "usn_income_expense"},
                                                    {"has_employees", 1},
                                                    {"region_code", "77"}});
    EXPECT_EQ(p.businessForm(), BusinessForm::ooo);
    EXPECT_EQ(p.regime(), TaxRegime::usnIncomeExpense);
    EXPECT_TRUE(p.hasEmployees());

    // has_employees reads true only for 1, so 2 gives false. A null regime reads as none, and "IP"
    // falls back to ip.
    const TaxProfile odd =
        TaxProfile::fromMap(SqlRow{{"business_form", "IP"}, {"tax_regime", nullptr}, {"has_employees", 2}});
    EXPECT_EQ(odd.businessForm(), BusinessForm::ip);
    EXPECT_EQ(odd.regime(), TaxRegime::none);
    EXPECT_FALSE(odd.hasEmployees());
}

// asMoney reads the text as whole kopecks, so "6" is 6 kopecks and not 6 roubles. A fraction such
// as "1.5" gives 1.5 as a number but zero money. Text that is not a number, or empty text, gives
// zero for both, and negative values are kept.
TEST(TaxCodes, ConfigValueReadsAsNumberAndAsKopecks) {
    const struct {
        const char* text;
        double number;
        std::int64_t kopecks;
    } cases[] = {
        {"6", 6.0, 6},     {"15", 15.0, 15}, {"6000000000", 6000000000.0, 6000000000},
        {"1.5", 1.5, 0},  // kopecks are whole
        {"шесть", 0.0, 0}, {"", 0.0, 0},     {"-3", -3.0, -3},
    };
    for (const auto& c : cases) {
        const TaxConfigValue v(c.text);
        EXPECT_DOUBLE_EQ(v.asNumber(), c.number) << c.text;
        EXPECT_EQ(v.asMoney(), Money::fromMinor(c.kopecks)) << c.text;
    }
    // 6 000 000 000 kopecks format as 60 000 000,00 ₽, with no-break spaces between digit groups
    // and before the sign.
    EXPECT_EQ(TaxConfigValue("6000000000").asMoney().format(true), "60\u00A0000\u00A0000,00\u00A0₽");
}

}  // namespace
}  // namespace kavro
