#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/reports/stock_discrepancy.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SharedSteps;
class SqliteConnection;

// Stock integrity: where a card's stock and its journal or its open batches disagree, and the
// issues found by checks.
class StockIntegrityRepository {
public:
    StockIntegrityRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                             CostingService& costing);

    // Products, archived ones too, whose journal sum, or whose open batches, differ from the card
    // stock (nothing below zero for the batches) by more than 1e-6.
    std::vector<StockDiscrepancy> checkStockIntegrity();
    // Adds to the journal the adjustment that brings it to the card, and brings the open batches
    // to it (the excess consumed oldest first, the missing part received at the average cost);
    // the card is left alone.
    void reconcileStock(std::int64_t productId, const std::string& reason);
    // The open integrity issues, all columns, newest first.
    std::vector<SqlRow> integrityIssues();
    // Marks an existing issue resolved and audits it.
    void resolveIntegrityIssue(std::int64_t id);

private:
    SqliteConnection& _db();
    // The product's discrepancy, none when its card and journal agree or it does not exist.
    std::optional<StockDiscrepancy> _stockDiscrepancy(std::int64_t productId);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    CostingService& costing_;
    AppClock clock_;
};

}  // namespace kavro
