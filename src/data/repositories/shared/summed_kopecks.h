#pragma once

#include "core/money/money.h"

namespace kavro {

class SqlValue;

// A SUM (or TOTAL) of kopeck columns as Money: an integer as it stands; a real (a file whose
// cells were written as reals, or a sum of quantity times price) rounded to the nearest kopeck,
// halves away from zero; NULL, for no rows, is zero. A real beyond Money's range throws
// MoneyOverflow ("Сумма слишком велика").
Money summedKopecks(const SqlValue& value);

}  // namespace kavro
