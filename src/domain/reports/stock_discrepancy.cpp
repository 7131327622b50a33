/*
 * Compares a product's card stock with its journal sum and its open batches within a fixed
 * tolerance, and formats any mismatch as a one-line Russian message.
 */
#include "domain/reports/stock_discrepancy.h"

#include <algorithm>
#include <cmath>

#include "core/text/number_text.h"

namespace kavro {

namespace {

constexpr double kTolerance = 1e-6;

}  // namespace

bool StockDiscrepancy::journalDiffers() const { return std::fabs(f_.stock - f_.journal) > kTolerance; }

// Negative stock is clamped to zero: stock -2 with batches 0 matches, while batches 3 differs.
bool StockDiscrepancy::batchesDiffer() const { return std::fabs(std::max(f_.stock, 0.0) - f_.batches) > kTolerance; }

std::string StockDiscrepancy::toString() const {
    std::string text =
        f_.name + ": остаток " + shortestDecimal(f_.stock) + ", по движениям " + shortestDecimal(f_.journal);
    if (batchesDiffer()) text += ", в партиях " + shortestDecimal(f_.batches);
    return text;
}

}  // namespace kavro
