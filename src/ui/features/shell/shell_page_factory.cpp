/*
 * Maps each shell page to a newly made view of that feature, handing it the service registry. Each
 * view is named after the page's code with "Page" appended, for example "posPage". The widget is
 * returned without a parent and the caller places it; DesktopShell adds it to its column. A new
 * widget is made on every call, so a page's state lasts only while that widget is kept.
 */
#include "ui/features/shell/shell_page_factory.h"

#include <QWidget>

#include "ui/features/customers/customers_view.h"
#include "ui/features/dashboard/dashboard_view.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/employees/employees_view.h"
#include "ui/features/finance/finance_view.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/products/products_view.h"
#include "ui/features/reports/reports_view.h"
#include "ui/features/settings/settings_view.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/features/suppliers/suppliers_view.h"
#include "ui/features/taxes/taxes_view.h"

namespace kavro {

QWidget* ShellPageFactory::make(const ShellDestination& destination, ServiceRegistry& registry) {
    QWidget* page = nullptr;
    // The switch lists every Page value, so page is set before it is used for any value of the
    // enumeration.
    switch (destination.page) {
        case ShellDestination::Page::dashboard:
            page = new DashboardView(registry);
            break;
        case ShellDestination::Page::pos:
            page = new PosView(registry);
            break;
        case ShellDestination::Page::products:
            page = new ProductsView(registry);
            break;
        case ShellDestination::Page::documents:
            page = new DocumentsView(registry);
            break;
        case ShellDestination::Page::stock:
            page = new StockReportView(registry);
            break;
        case ShellDestination::Page::suppliers:
            page = new SuppliersView(registry);
            break;
        case ShellDestination::Page::customers:
            page = new CustomersView(registry);
            break;
        case ShellDestination::Page::finance:
            page = new FinanceView(registry);
            break;
        case ShellDestination::Page::reports:
            page = new ReportsView(registry);
            break;
        case ShellDestination::Page::taxes:
            page = new TaxesView(registry);
            break;
        case ShellDestination::Page::employees:
            page = new EmployeesView(registry);
            break;
        case ShellDestination::Page::settings:
            page = new SettingsView(registry);
            break;
    }
    // The object name ties the widget to its page, in the same code the navigation buttons use
    // after "nav_".
    page->setObjectName(ShellDestination::code(destination.page) + QStringLiteral("Page"));
    return page;
}

}  // namespace kavro
