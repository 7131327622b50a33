#pragma once

#include <cstdint>

namespace kavro {

// How often a product is referred to: warehouse-document lines and sale lines.
struct UsageCounts {
    std::int64_t documentLines = 0;
    std::int64_t saleLines = 0;

    friend bool operator==(const UsageCounts&, const UsageCounts&) = default;
};

}  // namespace kavro
