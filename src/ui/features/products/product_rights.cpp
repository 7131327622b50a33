#include "ui/features/products/product_rights.h"

#include "domain/models/employee.h"

namespace kavro {

ProductRights ProductRights::of(const std::optional<Employee>& employee) {
    if (!employee) return {};
    return {employee->can("edit_products"), employee->can("print_labels"), employee->can("view_costs")};
}

}  // namespace kavro
