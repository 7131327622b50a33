#pragma once

#include <QFrame>

namespace kavro {

class Employee;

// One employee on the employees page: the role's icon, the name and role title, and the edit
// and delete buttons. A click anywhere else on it asks for editing too.
class EmployeeCard : public QFrame {
    Q_OBJECT
public:
    // `mayDelete` is off on the card of the logged-in employee.
    EmployeeCard(const Employee& employee, bool mayDelete, QWidget* parent = nullptr);

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kavro
