#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/time/period.h"
#include "domain/models/product.h"
#include "domain/reports/cash_movement_report_row.h"
#include "domain/reports/document_report_row.h"
#include "domain/reports/employee_performance.h"
#include "domain/reports/report_summary.h"
#include "domain/reports/stock_movement_report_row.h"

namespace kavro {

// Everything the control report shows for a period; immutable. The long lists (the products and
// the two journals) hold their first rows only, which is all that is ever shown or printed, and
// count the rest: a big shop's month runs to hundreds of thousands of rows.
class ControlReport {
public:
    // How many rows of each long list a report holds.
    static constexpr std::size_t listedProducts = 300;
    static constexpr std::size_t listedJournalRows = 500;

    struct Fields {
        Instant from = 0;
        Instant to = 0;
        ReportSummary summary{};
        std::vector<Product> products{};
        std::vector<DocumentReportRow> documents{};
        std::vector<EmployeePerformance> employees{};
        std::vector<CashMovementReportRow> cashMovements{};
        std::vector<StockMovementReportRow> stockMovements{};
        // The rows of each long list in all; none: as many as it holds.
        std::size_t productCount = 0;
        std::size_t cashMovementCount = 0;
        std::size_t stockMovementCount = 0;
    };

    ControlReport() = default;
    explicit ControlReport(Fields fields) : f_(std::move(fields)) {}

    // The first and the last day as the caller gave them.
    Instant from() const { return f_.from; }
    Instant to() const { return f_.to; }
    const ReportSummary& summary() const { return f_.summary; }
    // The first active products in listing order, and how many there are.
    const std::vector<Product>& products() const { return f_.products; }
    std::size_t productCount() const { return std::max(f_.productCount, f_.products.size()); }
    // Newest first.
    const std::vector<DocumentReportRow>& documents() const { return f_.documents; }
    // Highest revenue first.
    const std::vector<EmployeePerformance>& employees() const { return f_.employees; }
    // Newest first; the counts are of the whole period.
    const std::vector<CashMovementReportRow>& cashMovements() const { return f_.cashMovements; }
    std::size_t cashMovementCount() const { return std::max(f_.cashMovementCount, f_.cashMovements.size()); }
    const std::vector<StockMovementReportRow>& stockMovements() const { return f_.stockMovements; }
    std::size_t stockMovementCount() const { return std::max(f_.stockMovementCount, f_.stockMovements.size()); }

private:
    Fields f_;
};

}  // namespace kavro
