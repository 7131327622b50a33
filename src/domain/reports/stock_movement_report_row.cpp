/*
 * Names stock journal movement types in Russian for the control report, matching the codes from
 * movement_codes.h.
 */
#include "domain/reports/stock_movement_report_row.h"

#include "domain/models/movement_codes.h"

namespace kavro {

std::string StockMovementReportRow::operationName() const {
    if (f_.type == StockMovementType::in) return "Приход";
    if (f_.type == StockMovementType::out) return "Расход";
    if (f_.type == StockMovementType::adjust) return "Корректировка";
    if (f_.type == StockMovementType::transferIn) return "Перемещение (приход)";
    if (f_.type == StockMovementType::transferOut) return "Перемещение (расход)";
    if (f_.type == StockMovementType::reverse) return "Отмена";
    // An unknown code passes through unchanged, so no row is left blank.
    return f_.type;
}

}  // namespace kavro
