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
    // The codes, as stored.
    static constexpr std::string_view sell = "sell";
    static constexpr std::string_view returns = "returns";
    static constexpr std::string_view cash = "cash";
    static constexpr std::string_view viewCosts = "view_costs";
    static constexpr std::string_view editProducts = "edit_products";
    static constexpr std::string_view stockDocuments = "stock_documents";
    static constexpr std::string_view viewReports = "view_reports";
    static constexpr std::string_view sendReports = "send_reports";
    static constexpr std::string_view printLabels = "print_labels";
    static constexpr std::string_view manageEmployees = "manage_employees";
    static constexpr std::string_view manageSettings = "manage_settings";
    static constexpr std::string_view manageExpenses = "manage_expenses";
    static constexpr std::string_view viewProfit = "view_profit";
    static constexpr std::string_view viewTaxes = "view_taxes";
    static constexpr std::string_view giveDiscount = "give_discount";
    static constexpr std::string_view manageSuppliers = "manage_suppliers";
    static constexpr std::string_view manageCustomers = "manage_customers";

    // Every code, in the order the program lists them.
    static constexpr std::array<std::string_view, 17> all{
        sell,        returns,     cash,         viewCosts,       editProducts,   stockDocuments,
        viewReports, sendReports, printLabels,  manageEmployees, manageSettings, manageExpenses,
        viewProfit,  viewTaxes,   giveDiscount, manageSuppliers, manageCustomers};

    static bool isKnown(std::string_view code);
    // Blank text is {"sell"} (the column's default); otherwise the known codes among the
    // comma-separated pieces, unknown ones dropped, so text naming no known code gives {}.
    static std::set<std::string> parse(std::string_view text);
    // The known codes sorted by code units and joined with "," without blanks.
    static std::string encode(const std::set<std::string>& codes);
};

}  // namespace kavro
