#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "domain/models/employee_permissions.h"  // the codes can() takes

namespace kavro {

class SqlRow;

// An employee as the session and the administration screens see it (never the PIN); immutable.
class Employee {
public:
    static constexpr std::string_view adminRole = "admin";
    static constexpr std::string_view cashierRole = "cashier";

    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string role{cashierRole};
        std::set<std::string> permissions{};
    };

    Employee() = default;
    explicit Employee(Fields fields) : f_(std::move(fields)) {}

    // Reads an employees row; a NULL role is a cashier, NULL permissions read as blank ({"sell"}).
    static Employee fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    const std::string& role() const { return f_.role; }
    const std::set<std::string>& permissions() const { return f_.permissions; }

    bool isAdmin() const { return f_.role == adminRole; }
    // An administrator may do everything, whatever permissions are stored with it.
    bool can(std::string_view code) const;

    // "Администратор" for the admin role, "Кассир" for any other.
    static std::string roleTitle(std::string_view role);
    std::string roleTitle() const { return roleTitle(f_.role); }

private:
    Fields f_;
};

}  // namespace kavro
