#include "domain/reports/report_summary.h"

namespace kavro {

Money ReportSummary::avgCheckMoney() const {
    const std::int64_t count = f_.receiptCount;
    if (count <= 0) return Money::zero;
    // In whole kopecks: a double quotient would lose the exact half on large sums.
    const std::int64_t total = f_.salesRevenue.minor();
    std::int64_t quotient = total / count;
    const std::int64_t rest = total % count;
    const std::int64_t magnitude = rest < 0 ? -rest : rest;
    if (magnitude >= count - magnitude) quotient += total < 0 ? -1 : 1;
    return Money::fromMinor(quotient);
}

}  // namespace kavro
