#pragma once

#include <cstdint>
#include <vector>

#include "core/time/app_clock.h"
#include "data/repositories/returns/return_line_input.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SalesRepository;
class SharedSteps;
class ShiftsRepository;
class SqliteConnection;

// Customers' returns of sold goods: what a return refunds, back into stock and out of the drawer.
class ReturnsRepository {
public:
    ReturnsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, CostingService& costing,
                      SalesRepository& sales, ShiftsRepository& shifts);

    // Returns everything of the sale not yet returned, in one return.
    void returnSale(std::int64_t saleId, std::int64_t employeeId);
    // Takes the given quantities of the sale's lines back into stock and, for a cash sale, pays the
    // refund from the drawer; returns the new sale_returns id. The refunds of a line's parts add
    // up to exactly what was paid for the line.
    std::int64_t returnSaleItems(std::int64_t employeeId, const std::vector<ReturnLineInput>& items,
                                 std::int64_t saleId);

private:
    SqliteConnection& _db();

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    CostingService& costing_;
    SalesRepository& sales_;
    ShiftsRepository& shifts_;
    AppClock clock_;
};

}  // namespace kavro
