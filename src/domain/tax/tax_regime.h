#pragma once

#include <string>
#include <string_view>

namespace kavro {

// The small-business tax system the shop works under; stored by code in tax_profile.tax_regime.
enum class TaxRegime { none, psn, usnIncome, usnIncomeExpense };

// "none", "psn", "usn_income" or "usn_income_expense".
std::string taxRegimeCode(TaxRegime regime);

// "psn", "usn_income" and "usn_income_expense" give those systems; any other text gives none.
TaxRegime parseTaxRegime(std::string_view code);

}  // namespace kavro
