#pragma once

#include <string>
#include <vector>

#include "core/money/money.h"

namespace kavro {

// One row of a form's table: its cell texts in column order (a missing cell prints empty) and the
// quantity and amount it stands for.
struct FormRow {
    std::vector<std::string> cells;
    double quantity = 0;
    Money amount;
};

}  // namespace kavro
