/*
 * Converts a business form to its stored code and back; both directions give the sole proprietor
 * for anything but ooo.
 */
#include "domain/tax/business_form.h"

namespace kavro {

std::string businessFormCode(BusinessForm form) { return form == BusinessForm::ooo ? "ooo" : "ip"; }

BusinessForm parseBusinessForm(std::string_view code) { return code == "ooo" ? BusinessForm::ooo : BusinessForm::ip; }

}  // namespace kavro
