#pragma once

#include <string_view>

namespace kavro {

// An INN as the partner cards take it: 10 digits (an organisation) or 12 (an entrepreneur).
bool isInnFormat(std::string_view inn);

}  // namespace kavro
