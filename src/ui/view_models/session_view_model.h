#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "core/money/money.h"
#include "domain/models/employee.h"

namespace kavro {

class KavroRepository;
class ShiftReport;

// Who is logged in and whether that employee's cashier shift is open; every screen asks it
// what the employee may see.
class SessionViewModel : public QObject {
    Q_OBJECT
public:
    explicit SessionViewModel(KavroRepository& repository, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<Employee>& employee() const { return employee_; }
    bool shiftOpen() const { return shiftOpen_; }

    // Ends the start-up state.
    void initialize();
    // Refuses a PIN that fits no active employee ("Неверный PIN"), or any PIN while repeated
    // failures make it wait ("Подождите N с"), and then changes nothing.
    void login(const std::string& pin);
    void logout();
    // After the database file was replaced: logs out an employee who is not active in the new one,
    // else takes the employee's card and shift as the new file has them.
    void recheckEmployee();
    // Returns the employee's open shift or opens one; does nothing while nobody is logged in.
    void openShift();
    // The figures of the open shift so far, read afresh on every call; none while no shift is open.
    std::optional<ShiftReport> currentShiftReport() const;
    // Refusals leave the shift counted as open.
    ShiftReport closeShift(Money counted, const std::string& comment);
    // Whether the shop keeps customers, read afresh: the pages offered depend on it.
    bool customersEnabled() const;

signals:
    void changed();
    // A shift was closed: the figures of the reports have changed.
    void shiftClosed();

private:
    KavroRepository& repository_;
    bool loading_ = true;
    std::optional<Employee> employee_;
    bool shiftOpen_ = false;
};

}  // namespace kavro
