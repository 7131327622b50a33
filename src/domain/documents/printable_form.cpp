/*
 * Derives a form's file name and its total quantity from its fields.
 */
#include "domain/documents/printable_form.h"

namespace kavro {

// An empty name falls back to jobName().
std::string PrintableForm::documentName() const { return f_.name.empty() ? jobName() : f_.name; }

double PrintableForm::totalQuantity() const {
    double total = 0;
    for (const FormRow& row : f_.rows) total += row.quantity;
    return total;
}

}  // namespace kavro
