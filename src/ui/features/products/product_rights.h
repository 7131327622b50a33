#pragma once

#include <optional>

namespace kavro {

class Employee;

// What the logged-in employee may do on the goods page, read anew on every refresh.
struct ProductRights {
    bool canEdit = false;
    bool canPrint = false;
    bool canSeeCosts = false;

    // Nobody logged in may do nothing.
    static ProductRights of(const std::optional<Employee>& employee);
    bool canSelect() const { return canEdit || canPrint; }
};

}  // namespace kavro
