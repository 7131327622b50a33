/*
 * Stacks an employee's bold name, elided when too wide, above the role title, with no outer
 * margins and 2 pixels between the two lines.
 */
#include "ui/core/widgets/employee_title.h"

#include <QLabel>
#include <QVBoxLayout>

#include "domain/models/employee.h"
#include "ui/core/widgets/elided_label.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

EmployeeTitle::EmployeeTitle(const Employee& employee, QWidget* parent) : QWidget(parent) {
    auto* name = new ElidedLabel(QString::fromStdString(employee.name()));
    name->setObjectName(QStringLiteral("employeeName"));
    // The bold font starts from the label's own font, so family and size stay as inherited.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* role = plainLabel(QString::fromStdString(employee.roleTitle()));
    role->setObjectName(QStringLiteral("employeeRole"));
    role->setProperty("muted", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(name);
    layout->addWidget(role);
}

}  // namespace kavro
