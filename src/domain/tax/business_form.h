#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Sole proprietor (ip) or company (ooo); stored by code in tax_profile.business_form.
enum class BusinessForm { ip, ooo };

// "ip" or "ooo".
std::string businessFormCode(BusinessForm form);

// "ooo" gives a company; any other text, capitals included, a sole proprietor.
BusinessForm parseBusinessForm(std::string_view code);

}  // namespace kavro
