/*
 * Builds a TaxProfile from a tax_profile row; unknown codes fall back to the sole proprietor and
 * to no tax regime through the two parse functions.
 */
#include "domain/tax/tax_profile.h"

#include "domain/models/row_fields.h"

namespace kavro {

TaxProfile TaxProfile::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return TaxProfile({
        .businessForm = parseBusinessForm(f.text("business_form")),
        .regime = parseTaxRegime(f.text("tax_regime")),
        .hasEmployees = f.flag("has_employees"),
    });
}

}  // namespace kavro
