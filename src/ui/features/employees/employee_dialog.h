#pragma once

#include <QDialog>
#include <optional>
#include <set>
#include <string>

#include "domain/models/employee.h"

class QComboBox;
class QLineEdit;

namespace kavro {

class AdminViewModel;

// Creates an employee (none given) or edits one: the name, a PIN, the role and, for a cashier,
// a tile per permission code. It closes only once the view model has saved; a refusal is shown
// in it and leaves the input as typed.
class EmployeeDialog : public QDialog {
    Q_OBJECT
public:
    EmployeeDialog(AdminViewModel& admin, const std::optional<Employee>& employee, QWidget* parent);

    // The rights as ticked so far, whatever the role shown.
    const std::set<std::string>& permissions() const { return permissions_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeTiles();
    QWidget* makeFullAccess();
    void showRole();
    void save();

    AdminViewModel& admin_;
    std::optional<std::int64_t> id_;
    std::set<std::string> permissions_;
    QLineEdit* name_;
    QLineEdit* pin_;
    QComboBox* role_;
    QWidget* fullAccess_ = nullptr;
    QWidget* tiles_ = nullptr;
};

}  // namespace kavro
