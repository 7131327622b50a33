/*
 * Turns an optional employee into the page's three rights, each taken from that employee's own
 * permission check.
 */
#include "ui/features/products/product_rights.h"

#include "domain/models/employee.h"

namespace kavro {

ProductRights ProductRights::of(const std::optional<Employee>& employee) {
    if (!employee) return {};
    return {employee->can(EmployeePermissions::editProducts), employee->can(EmployeePermissions::printLabels),
            employee->can(EmployeePermissions::viewCosts)};
}

}  // namespace kavro
