/*
 * Converts a tax regime to its stored code and back. For the four values the two functions undo
 * each other, and unknown text reads as none.
 */
#include "domain/tax/tax_regime.h"

namespace kavro {

std::string taxRegimeCode(TaxRegime regime) {
    switch (regime) {
        case TaxRegime::psn:
            return "psn";
        case TaxRegime::usnIncome:
            return "usn_income";
        case TaxRegime::usnIncomeExpense:
            return "usn_income_expense";
        // none leaves the switch, so the return after it also covers a value outside the enum.
        case TaxRegime::none:
            break;
    }
    return "none";
}

TaxRegime parseTaxRegime(std::string_view code) {
    if (code == "psn") return TaxRegime::psn;
    if (code == "usn_income") return TaxRegime::usnIncome;
    if (code == "usn_income_expense") return TaxRegime::usnIncomeExpense;
    // Matching is exact: "PSN" or " psn" gives none.
    return TaxRegime::none;
}

}  // namespace kavro
