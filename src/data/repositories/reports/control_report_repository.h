#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "core/time/period.h"
#include "domain/reports/cash_movement_report_row.h"
#include "domain/reports/control_report.h"
#include "domain/reports/document_report_row.h"
#include "domain/reports/employee_performance.h"
#include "domain/reports/stock_movement_report_row.h"

namespace kavro {

class DatabaseService;
class ProductsRepository;
class ReportsRepository;
class SqliteConnection;

// The control report an owner reads for a day or a week: the summary, the active products, and
// the period's warehouse documents, sales by employee, cash journal and stock journal.
// Read-only; no list is limited to the current store or warehouse. The products and the journals
// are read as far as the report holds them, and counted.
class ControlReportRepository {
public:
    ControlReportRepository(DatabaseService& database, ReportsRepository& reports, ProductsRepository& products);

    // The local days from first to last; from and to are kept in the report as given. The summary
    // lists the first `listedLowStock` products running low, all of them by default.
    ControlReport controlReport(Instant from, Instant to,
                                std::size_t listedLowStock = std::numeric_limits<std::size_t>::max());

private:
    SqliteConnection& _db();
    // Every document created in the period, cancelled ones included, newest first.
    std::vector<DocumentReportRow> _documents(const Period& period);
    // Employees with sales of the period that were not returned, highest revenue first.
    std::vector<EmployeePerformance> _employees(const Period& period);
    std::vector<CashMovementReportRow> _cashMovements(const Period& period);
    std::vector<StockMovementReportRow> _stockMovements(const Period& period);

    DatabaseService& database_;
    ReportsRepository& reports_;
    ProductsRepository& products_;
};

}  // namespace kavro
