#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/time/app_clock.h"
#include "data/repositories/employees/login_throttle.h"
#include "data/repositories/employees/pin_check.h"
#include "domain/models/employee.h"

namespace kavro {

class AuditService;
class DatabaseService;
class ShiftsRepository;
class SqliteConnection;

// Employees, their PINs and rights, and logging in and out.
class EmployeesRepository {
public:
    EmployeesRepository(DatabaseService& database, AuditService& audit, ShiftsRepository& shifts);

    // The active employees: administrators first, then by name ignoring letter case.
    std::vector<Employee> listEmployees();
    // Creates (no id) or changes an employee and returns it read back; an empty or missing PIN
    // keeps the present hash. The row and its audit rows are written in one transaction.
    Employee saveEmployee(std::optional<std::int64_t> id, const std::string& name,
                          const std::set<std::string>& permissions, const std::optional<std::string>& pin,
                          const std::string& role);
    // The employee with this id, archived or not.
    std::optional<Employee> findEmployee(std::int64_t id);
    // Refused for the last active administrator and for an employee with an open shift.
    void archiveEmployee(std::int64_t id);
    // The active employee whose stored hash matches the PIN (the lowest id when several do),
    // made the actor of later audit rows. After five failures in a row each attempt first waits
    // (see LoginThrottle): until then it is refused with "Подождите N с" and the PIN is not checked.
    // The same as beginLogin, the check and finishLogin one after another.
    Employee login(const std::string& pin);
    // A login in three parts, for a caller that checks the PIN on another thread: beginLogin
    // refuses while the throttle makes attempts wait and reads the hashes to check against;
    // PinCheck::matchingEmployee checks them; finishLogin takes its answer, refuses "Неверный PIN"
    // without a match (counting the failure) and otherwise logs the employee in, provided the
    // employee is still active with the hash that matched.
    PinCheck beginLogin(const std::string& pin);
    Employee finishLogin(const PinCheck& check, std::optional<std::int64_t> matchingEmployee);
    // Logout: later audit rows carry no employee.
    void clearActor();
    // Gives the employee a new PIN by the rules of saveEmployee (4 to 6 digits, none of another
    // active employee); an empty one is refused too, as it would keep the present one.
    Employee changePin(std::int64_t id, const std::string& pin);
    // The PIN a new administrator gets (ProgramSettings::defaultAdminPin).
    std::string defaultAdminPin();
    // Whether that PIN opens the card of this active administrator.
    bool defaultPinOpens(std::int64_t id);
    // The default administrator PIN while an active administrator can still log in with it.
    std::optional<std::string> defaultAdminPinHint();
    // The same for a caller that checks on another thread: the default PIN and the active
    // administrators' hashes; the hint is shown when one matches.
    PinCheck defaultAdminPinCheck();

private:
    SqliteConnection& _db();
    // Refuses when no active administrator other than this employee exists.
    void _ensureAnotherAdmin(std::int64_t id);
    // Whether the PIN verifies against the stored hash of an active employee other than exceptId.
    bool _pinTakenByOther(const std::string& pin, std::optional<std::int64_t> exceptId);

    DatabaseService& database_;
    AuditService& audit_;
    ShiftsRepository& shifts_;
    AppClock clock_;
    LoginThrottle throttle_;
};

}  // namespace kavro
