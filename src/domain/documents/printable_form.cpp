#include "domain/documents/printable_form.h"

namespace kavro {

double PrintableForm::totalQuantity() const {
    double total = 0;
    for (const FormRow& row : f_.rows) total += row.quantity;
    return total;
}

}  // namespace kavro
