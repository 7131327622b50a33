#pragma once

#include <cstdint>

namespace kavro {

// One sale line to take back in a return, and how much of it.
struct ReturnLineInput {
    double quantity = 0;
    std::int64_t saleItemId = 0;
};

}  // namespace kavro
