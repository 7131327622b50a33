/*
 * Turns a cash movement's stored type code into the Russian operation name the control report
 * prints, comparing it against the constants from movement_codes.h.
 */
#include "domain/reports/cash_movement_report_row.h"

#include "domain/models/movement_codes.h"

namespace kavro {

std::string CashMovementReportRow::operationName() const {
    if (f_.type == CashMovementType::sale) return "Продажа";
    if (f_.type == CashMovementType::saleReturn) return "Возврат";
    if (f_.type == CashMovementType::collection) return "Инкассация";
    if (f_.type == CashMovementType::deposit) return "Внесение";
    if (f_.type == CashMovementType::shortage) return "Недостача";
    if (f_.type == CashMovementType::surplus) return "Излишек";
    // An unrecognised code is shown raw rather than left blank.
    return f_.type;
}

}  // namespace kavro
