#include "ui/features/shell/shell_page_factory.h"

#include <QVBoxLayout>
#include <QWidget>

#include "ui/core/widgets/page_header.h"
#include "ui/features/dashboard/dashboard_view.h"
#include "ui/features/employees/employees_view.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/products/products_view.h"
#include "ui/features/reports/reports_view.h"
#include "ui/features/settings/settings_view.h"

namespace kavro {

namespace {

// A page whose screen is not there yet shows its header alone.
QWidget* titleOnlyPage(const ShellDestination& destination) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new PageHeader(destination.title, QString()));
    layout->addStretch(1);
    return page;
}

}  // namespace

QWidget* ShellPageFactory::make(const ShellDestination& destination, ServiceRegistry& registry) {
    QWidget* page = nullptr;
    switch (destination.page) {
        case ShellDestination::Page::dashboard:
            page = new DashboardView(registry);
            break;
        case ShellDestination::Page::reports:
            page = new ReportsView(registry);
            break;
        case ShellDestination::Page::pos:
            page = new PosView(registry);
            break;
        case ShellDestination::Page::products:
            page = new ProductsView(registry);
            break;
        case ShellDestination::Page::documents:
        case ShellDestination::Page::stock:
        case ShellDestination::Page::suppliers:
        case ShellDestination::Page::customers:
        case ShellDestination::Page::finance:
        case ShellDestination::Page::taxes:
            page = titleOnlyPage(destination);
            break;
        case ShellDestination::Page::settings:
            page = new SettingsView(registry);
            break;
        case ShellDestination::Page::employees:
            page = new EmployeesView(registry);
            break;
    }
    page->setObjectName(ShellDestination::code(destination.page) + QStringLiteral("Page"));
    return page;
}

}  // namespace kavro
