#pragma once

#include "domain/tax/business_form.h"
#include "domain/tax/tax_regime.h"

namespace kavro {

class SqlRow;

// The shop's choice of tax system and business form; immutable.
class TaxProfile {
public:
    struct Fields {
        BusinessForm businessForm = BusinessForm::ip;
        TaxRegime regime = TaxRegime::none;
        bool hasEmployees = false;
    };

    TaxProfile() = default;
    explicit TaxProfile(Fields fields) : f_(fields) {}

    // Reads the tax_profile row; the region code and the configuration times are not kept.
    static TaxProfile fromMap(const SqlRow& row);

    BusinessForm businessForm() const { return f_.businessForm; }
    TaxRegime regime() const { return f_.regime; }
    bool hasEmployees() const { return f_.hasEmployees; }

private:
    Fields f_;
};

}  // namespace kavro
