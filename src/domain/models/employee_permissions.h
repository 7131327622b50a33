#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace kavro {

// The permission codes an employee may hold, and their stored form: the codes sorted and
// joined with "," (employees.permissions).
class EmployeePermissions {
public:
    // Every code, in the order the program lists them.
    static constexpr std::array<std::string_view, 17> all{
        "sell", "returns", "cash", "view_costs", "edit_products", "stock_documents",
        "view_reports", "send_reports", "print_labels", "manage_employees", "manage_settings",
        "manage_expenses", "view_profit", "view_taxes", "give_discount", "manage_suppliers",
        "manage_customers"};

    static bool isKnown(std::string_view code);
    // Blank text is {"sell"} (the column's default); otherwise the known codes among the
    // comma-separated pieces, unknown ones dropped, so text naming no known code gives {}.
    static std::set<std::string> parse(std::string_view text);
    // The known codes sorted by code units and joined with "," without blanks.
    static std::string encode(const std::set<std::string>& codes);
};

}  // namespace kavro
