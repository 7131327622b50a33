#pragma once

#include <string>

#include "core/money/money.h"

namespace kavro {

// How printed documents write numbers.

// "1 234,50 руб.": digit groups and the symbol set off by no-break spaces.
std::string printedMoney(Money amount);
// A whole number without decimals ("2"), any other with two and a comma ("0,50").
std::string printedQuantity(double value);

}  // namespace kavro
