#pragma once

#include <QString>
#include <vector>

#include "ui/core/theme/app_icons.h"

namespace kavro {

class Employee;

// One page of the main window shell: its identity, title and icon.
struct ShellDestination {
    enum class Page {
        dashboard,
        pos,
        products,
        documents,
        stock,
        suppliers,
        customers,
        finance,
        reports,
        taxes,
        employees,
        settings,
    };

    Page page;
    QString title;
    AppIcons::Kind icon;

    // A stable Latin name of the page, used in object names.
    static QString code(Page page);
    // The pages the employee may use, in the shell's fixed order.
    static std::vector<ShellDestination> forEmployee(const Employee& employee, bool customersEnabled);
};

}  // namespace kavro
