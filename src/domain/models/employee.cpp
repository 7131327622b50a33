/*
 * Reads an Employee from an employees row and answers its permission checks.
 */
#include "domain/models/employee.h"

#include "domain/models/employee_permissions.h"
#include "domain/models/row_fields.h"

namespace kavro {

Employee Employee::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Employee({
        .id = f.id(),
        .name = f.text("name"),
        .role = f.text("role", cashierRole),
        .permissions = EmployeePermissions::parse(f.text("permissions")),
    });
}

bool Employee::can(std::string_view code) const {
    // An admin passes before the set is searched, so any code, even one not in the list, is
    // allowed for it.
    return isAdmin() || f_.permissions.find(std::string(code)) != f_.permissions.end();
}

std::string Employee::roleTitle(std::string_view role) { return role == adminRole ? "Администратор" : "Кассир"; }

}  // namespace kavro
