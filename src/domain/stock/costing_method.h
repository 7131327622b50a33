#pragma once

#include <string>
#include <string_view>

namespace kavro {

// How the cost of goods of an issue is priced; batches are consumed oldest first either way.
// Stored by name in the setting "costing_method".
enum class CostingMethod { average, fifo };

// "average" or "fifo".
std::string costingMethodCode(CostingMethod method);

// "fifo" gives fifo; any other text, an empty one included, gives the default average.
CostingMethod parseCostingMethod(std::string_view code);

}  // namespace kavro
