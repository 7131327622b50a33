#pragma once

#include <QWidget>

namespace kavro {

class Employee;

// The employee's name in bold, cut with an ellipsis, above the title of the role.
class EmployeeTitle : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeTitle(const Employee& employee, QWidget* parent = nullptr);
};

}  // namespace kavro
