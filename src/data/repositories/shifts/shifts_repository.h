#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/money/money.h"
#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/reports/shift_report.h"

namespace kavro {

class AuditService;
class DatabaseService;
class SharedSteps;
class SqliteConnection;

// Cashiers' shifts and the cash drawer: opening and closing a shift, its report, cash moved in
// and out, and the cash on hand.
class ShiftsRepository {
public:
    ShiftsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit);

    // The employee's open shift as a row of every shifts column; opens one (with the cash on hand
    // as its opening cash) when there is none.
    SqlRow openShift(std::int64_t employeeId);
    // The id of the employee's open shift (the newest when there are several).
    std::optional<std::int64_t> openShiftIdFor(std::int64_t employeeId);
    // The shift's cash from its movements (shortage and surplus rows left out); the counted cash
    // is the one given, else the one stored at closing, else none.
    ShiftReport shiftReport(std::int64_t shiftId, std::optional<Money> countedCash = std::nullopt);
    // Closes the employee's open shift with the counted cash; a difference needs a comment and is
    // written to the drawer as a shortage or surplus.
    ShiftReport closeShift(std::int64_t employeeId, const std::string& comment, Money counted);
    // The whole cash journal summed: every store, every shift, every time.
    Money cashOnHand();
    // Today's cash by kind: "onHand", "cashSales", "refunded", "collected", "deposited".
    std::map<std::string, Money> cashSummary();
    // A collection (taken out) or deposit (put in), in the employee's open shift when there is one.
    void moveCash(Money amount, std::int64_t employeeId, const std::string& comment, const std::string& type);

private:
    SqliteConnection& _db();

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    AppClock clock_;
};

}  // namespace kavro
