#pragma once

#include <vector>

namespace kavro {

// The sections of the control report, in their fixed order (stored by name, see
// ReportSectionValue).
enum class ReportSection {
    summary,
    products,
    inventory,
    receipts,
    employees,
    cash,
    stockMovements,
    topProducts,
    lowStock,
};

// A choice of sections: each at most once, in the order chosen.
using ReportSectionSet = std::vector<ReportSection>;

}  // namespace kavro
