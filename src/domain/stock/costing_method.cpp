/*
 * Converts the costing_method setting between its text and the enum, falling back to average in
 * both directions.
 */
#include "domain/stock/costing_method.h"

namespace kavro {

std::string costingMethodCode(CostingMethod method) { return method == CostingMethod::fifo ? "fifo" : "average"; }

CostingMethod parseCostingMethod(std::string_view code) {
    return code == "fifo" ? CostingMethod::fifo : CostingMethod::average;
}

}  // namespace kavro
