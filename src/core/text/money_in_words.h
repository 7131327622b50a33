#pragma once

#include <string>

#include "core/money/money.h"

namespace kavro {

// An amount written out in Russian words as the printed forms spell their totals: "Двадцать один
// рубль 01 копейка". Every int64 amount is written, the most negative one included.
std::string moneyInWords(Money amount);

}  // namespace kavro
