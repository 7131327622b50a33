#include "ui/features/shell/shell_destination.h"

#include "domain/models/employee.h"

namespace kavro {

QString ShellDestination::code(Page page) {
    switch (page) {
    case Page::dashboard: return QStringLiteral("dashboard");
    case Page::pos: return QStringLiteral("pos");
    case Page::products: return QStringLiteral("products");
    case Page::documents: return QStringLiteral("documents");
    case Page::stock: return QStringLiteral("stock");
    case Page::suppliers: return QStringLiteral("suppliers");
    case Page::customers: return QStringLiteral("customers");
    case Page::finance: return QStringLiteral("finance");
    case Page::reports: return QStringLiteral("reports");
    case Page::taxes: return QStringLiteral("taxes");
    case Page::employees: return QStringLiteral("employees");
    case Page::settings: return QStringLiteral("settings");
    }
    return {};
}

std::vector<ShellDestination> ShellDestination::forEmployee(const Employee& e, bool customersEnabled) {
    using Icon = AppIcons::Kind;
    struct Row {
        bool shown;
        ShellDestination destination;
    };
    const Row rows[] = {
        {e.isAdmin() || e.can("view_reports"), {Page::dashboard, QStringLiteral("Сводка"), Icon::dashboard}},
        {e.can("sell"), {Page::pos, QStringLiteral("Касса"), Icon::pointOfSale}},
        {e.isAdmin() || e.can("edit_products") || e.can("print_labels"),
         {Page::products, QStringLiteral("Товары"), Icon::box}},
        {e.can("stock_documents"), {Page::documents, QStringLiteral("Склад"), Icon::document}},
        {e.can("stock_documents") || e.can("view_reports"), {Page::stock, QStringLiteral("Остатки"), Icon::shelf}},
        {e.can("manage_suppliers"), {Page::suppliers, QStringLiteral("Поставщики"), Icon::lorry}},
        {customersEnabled && e.can("manage_customers"), {Page::customers, QStringLiteral("Покупатели"), Icon::people}},
        {e.can("manage_expenses") || e.can("view_profit"), {Page::finance, QStringLiteral("Деньги"), Icon::savings}},
        {e.can("view_reports"), {Page::reports, QStringLiteral("Отчёты"), Icon::receipt}},
        {e.can("view_taxes"), {Page::taxes, QStringLiteral("Налоги"), Icon::barChart}},
        {e.can("manage_employees"), {Page::employees, QStringLiteral("Сотрудники"), Icon::badge}},
        {e.can("manage_settings"), {Page::settings, QStringLiteral("Настройки"), Icon::gear}},
    };
    std::vector<ShellDestination> pages;
    for (const Row& row : rows) {
        if (row.shown) pages.push_back(row.destination);
    }
    return pages;
}

}  // namespace kavro
