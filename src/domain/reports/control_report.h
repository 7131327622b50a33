#pragma once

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

// Everything the control report shows for a period; immutable.
class ControlReport {
public:
    struct Fields {
        Instant from = 0;
        Instant to = 0;
        ReportSummary summary{};
        std::vector<Product> products{};
        std::vector<DocumentReportRow> documents{};
        std::vector<EmployeePerformance> employees{};
        std::vector<CashMovementReportRow> cashMovements{};
        std::vector<StockMovementReportRow> stockMovements{};
    };

    ControlReport() = default;
    explicit ControlReport(Fields fields) : f_(std::move(fields)) {}

    // The first and the last day as the caller gave them.
    Instant from() const { return f_.from; }
    Instant to() const { return f_.to; }
    const ReportSummary& summary() const { return f_.summary; }
    // The active products.
    const std::vector<Product>& products() const { return f_.products; }
    // Newest first.
    const std::vector<DocumentReportRow>& documents() const { return f_.documents; }
    // Highest revenue first.
    const std::vector<EmployeePerformance>& employees() const { return f_.employees; }
    // Newest first.
    const std::vector<CashMovementReportRow>& cashMovements() const { return f_.cashMovements; }
    // Newest first.
    const std::vector<StockMovementReportRow>& stockMovements() const { return f_.stockMovements; }

private:
    Fields f_;
};

}  // namespace kavro
