/*
 * Lists the AdminViewModel's employees as EmployeeCards in a scrolling column, with a button that
 * opens an empty EmployeeDialog. showEmployees, run at construction and on every changed signal,
 * discards the old cards and builds new ones, wiring each card's edit request to the dialog and
 * its delete request to a confirmation that archives the employee. The logged-in employee's own
 * card has deletion disabled.
 */
#include "ui/features/employees/employees_view.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "domain/models/employee.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/page_header.h"
#include "ui/features/employees/employee_card.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

EmployeesView::EmployeesView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      admin_(registry.get<AdminViewModel>()),
      session_(registry.get<SessionViewModel>()),
      cards_(new QVBoxLayout) {
    auto* add =
        new QPushButton(AppIcons::icon(AppIcons::Kind::personAdd, AppTheme::onPrimary()), QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("addEmployeeButton"));
    add->setProperty("filled", true);
    add->setAutoDefault(false);
    // Opening with nullopt creates a new employee.
    connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { openDialog(std::nullopt); }); });

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(10);
    listLayout->addLayout(cards_);
    listLayout->addStretch(1);
    auto* scroll = new ColumnScrollArea(list);
    scroll->setObjectName(QStringLiteral("employeesList"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(
        new PageHeader(QStringLiteral("Сотрудники"), QStringLiteral("PIN-вход, роли и доступ к управлению"), {add}));
    layout->addWidget(scroll, 1);

    connect(&admin_, &AdminViewModel::changed, this, [this] { guarded(this, [this] { showEmployees(); }); });
    showEmployees();
}

EmployeeDialog* EmployeesView::openDialog(const std::optional<Employee>& employee) {
    return kavro::openDialog(this, new EmployeeDialog(admin_, employee, this));
}

void EmployeesView::showEmployees() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        // A card may be the sender of the call that brought us here.
        discardLater(item->widget());
        delete item;
    }
    // Row ids start at 1: nobody's card is the own one while nobody is logged in.
    const std::int64_t self = session_.employee() ? session_.employee()->id() : 0;
    for (const Employee& employee : admin_.employees()) {
        auto* card = new EmployeeCard(employee, employee.id() != self);
        // The employee is copied into the outer lambda; the inner one refers to that copy, which
        // lives while the call runs.
        connect(card, &EmployeeCard::editRequested, this,
                [this, employee] { guarded(this, [this, &employee] { openDialog(employee); }); });
        const QString name = QString::fromStdString(employee.name());
        const std::int64_t id = employee.id();
        // Only the id and name are kept for the delete request, so the card does not need the
        // Employee after it is built.
        connect(card, &EmployeeCard::deleteRequested, this,
                [this, id, name] { guarded(this, [this, id, &name] { askToArchive(id, name); }); });
        cards_->addWidget(card);
    }
}

// Confirming passes the id to archiveEmployee; the confirmation shows the employee's name as its
// text.
void EmployeesView::askToArchive(std::int64_t id, const QString& name) {
    kavro::openDialog(
        this, new ConfirmDialog(QStringLiteral("Удалить сотрудника?"), name, QStringLiteral("Удалить"), this, true),
        [this, id](ConfirmDialog&) { admin_.archiveEmployee(id); });
}

}  // namespace kavro
