/*
 * Names the shell's pages and decides which of them an employee sees. code() gives each Page a
 * fixed Latin name, used in object names such as "nav_pos" and "posPage". forEmployee() walks a
 * fixed table of rows, each pairing a visibility test with the page's title and icon. It keeps the
 * rows whose test passes, in table order.
 */
#include "ui/features/shell/shell_destination.h"

#include "domain/models/employee.h"

namespace kavro {

QString ShellDestination::code(Page page) {
    switch (page) {
        case Page::dashboard:
            return QStringLiteral("dashboard");
        case Page::pos:
            return QStringLiteral("pos");
        case Page::products:
            return QStringLiteral("products");
        case Page::documents:
            return QStringLiteral("documents");
        case Page::stock:
            return QStringLiteral("stock");
        case Page::suppliers:
            return QStringLiteral("suppliers");
        case Page::customers:
            return QStringLiteral("customers");
        case Page::finance:
            return QStringLiteral("finance");
        case Page::reports:
            return QStringLiteral("reports");
        case Page::taxes:
            return QStringLiteral("taxes");
        case Page::employees:
            return QStringLiteral("employees");
        case Page::settings:
            return QStringLiteral("settings");
    }
    // Reached only for a value outside the enumeration, which gets an empty name.
    return {};
}

std::vector<ShellDestination> ShellDestination::forEmployee(const Employee& e, bool customersEnabled) {
    using Icon = AppIcons::Kind;
    struct Row {
        bool shown;
        ShellDestination destination;
    };
    // Administrators see the dashboard and products even without the matching permissions; every
    // other row depends on permissions alone. The customers row also needs customersEnabled. For
    // example, an employee who may only sell gets just the till, and one with stockDocuments gets
    // Склад and Остатки.
    const Row rows[] = {
        {e.isAdmin() || e.can(EmployeePermissions::viewReports),
         {Page::dashboard, QStringLiteral("Сводка"), Icon::dashboard}},
        {e.can(EmployeePermissions::sell), {Page::pos, QStringLiteral("Касса"), Icon::pointOfSale}},
        {e.isAdmin() || e.can(EmployeePermissions::editProducts) || e.can(EmployeePermissions::printLabels),
         {Page::products, QStringLiteral("Товары"), Icon::box}},
        {e.can(EmployeePermissions::stockDocuments), {Page::documents, QStringLiteral("Склад"), Icon::document}},
        {e.can(EmployeePermissions::stockDocuments) || e.can(EmployeePermissions::viewReports),
         {Page::stock, QStringLiteral("Остатки"), Icon::shelf}},
        {e.can(EmployeePermissions::manageSuppliers), {Page::suppliers, QStringLiteral("Поставщики"), Icon::lorry}},
        {customersEnabled && e.can(EmployeePermissions::manageCustomers),
         {Page::customers, QStringLiteral("Покупатели"), Icon::people}},
        {e.can(EmployeePermissions::manageExpenses) || e.can(EmployeePermissions::viewProfit),
         {Page::finance, QStringLiteral("Деньги"), Icon::savings}},
        {e.can(EmployeePermissions::viewReports), {Page::reports, QStringLiteral("Отчёты"), Icon::receipt}},
        {e.can(EmployeePermissions::viewTaxes), {Page::taxes, QStringLiteral("Налоги"), Icon::barChart}},
        {e.can(EmployeePermissions::manageEmployees), {Page::employees, QStringLiteral("Сотрудники"), Icon::badge}},
        {e.can(EmployeePermissions::manageSettings), {Page::settings, QStringLiteral("Настройки"), Icon::gear}},
    };
    std::vector<ShellDestination> pages;
    // The table's order is the order in the rail and the drawer, and the first kept entry is
    // rebuild's fallback choice.
    for (const Row& row : rows) {
        if (row.shown) pages.push_back(row.destination);
    }
    return pages;
}

}  // namespace kavro
