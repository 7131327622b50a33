#include "domain/reports/stock_discrepancy.h"

#include <cmath>

#include "core/text/number_text.h"

namespace kavro {

bool StockDiscrepancy::hasDifference() const { return std::fabs(f_.stock - f_.journal) > 1e-6; }

std::string StockDiscrepancy::toString() const {
    return f_.name + ": остаток " + shortestDecimal(f_.stock) + ", по движениям " + shortestDecimal(f_.journal);
}

}  // namespace kavro
