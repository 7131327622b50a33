/*
 * Decides whether a turnover row neither holds nor moves stock.
 */
#include "domain/reports/turnover_row.h"

namespace kavro {

bool TurnoverRow::isEmpty() const {
    return f_.incoming == 0.0 && f_.outgoing == 0.0 && f_.opening == 0.0 && closing() == 0.0;
}

}  // namespace kavro
