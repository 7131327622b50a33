#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace kavro {

class AdminViewModel;
class Employee;
class EmployeeDialog;
class ServiceRegistry;
class SessionViewModel;

// The employees page: a card per active employee with editing and archiving, and "Добавить".
class EmployeesView : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesView(ServiceRegistry& registry, QWidget* parent = nullptr);

    // Opens the employee dialog, for a new employee when none is given.
    EmployeeDialog* openDialog(const std::optional<Employee>& employee);

private:
    void showEmployees();
    void askToArchive(std::int64_t id, const QString& name);

    AdminViewModel& admin_;
    SessionViewModel& session_;
    QVBoxLayout* cards_;
};

}  // namespace kavro
