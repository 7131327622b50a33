/*
 * Keeps employees, their hashed PINs, roles and rights in the employees table, and runs logging in
 * against those hashes. Saving validates and hashes outside any transaction, then writes the row
 * and its audit rows in one transaction, reading the row back so that both the audit and the
 * caller see what was stored. Logging in is split so the slow hash checks can run between
 * beginLogin and finishLogin: the first reads the hashes while the throttle allows, PinCheck
 * verifies them, and the second re-reads the row before making the employee the audit actor. The
 * throttle lives in this object, so its count of failures covers every login made through it.
 */
#include "data/repositories/employees/employees_repository.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/security/pin_hasher.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/employee.h"
#include "domain/models/employee_permissions.h"

namespace kavro {

namespace {

// A PIN as typed: saving and logging in read it alike, so a PIN saved with blanks round it is
// the one that logs in.
std::string typedPin(const std::string& text) { return trim(text); }

// Shared by several methods below, so the same refusal reads alike wherever it is raised.
const char* const kPinFormatMessage = "PIN должен содержать 4–6 цифр";
const char* const kLastAdminMessage = "Нельзя удалить или понизить последнего администратора";
const char* const kNotFoundMessage = "Сотрудник не найден";

// Active employees with their stored hashes, lowest id first: the order in which a PIN is tried.
constexpr const char* kActiveByIdSql = "SELECT * FROM employees WHERE archived = 0 ORDER BY id";

// Administrators are stored with every permission, whatever set the caller passed in.
std::set<std::string> allPermissions() { return {EmployeePermissions::all.begin(), EmployeePermissions::all.end()}; }

}  // namespace

EmployeesRepository::EmployeesRepository(DatabaseService& database, AuditService& audit, ShiftsRepository& shifts)
    : database_(database), audit_(audit), shifts_(shifts) {}

SqliteConnection& EmployeesRepository::_db() { return database_.db(); }

// Archived employees are left out; id breaks ties between employees with the same role and name.
std::vector<Employee> EmployeesRepository::listEmployees() {
    std::vector<Employee> employees;
    for (const SqlRow& row :
         _db().query("SELECT * FROM employees WHERE archived = 0 ORDER BY role, name COLLATE RUNOCASE, id")) {
        employees.push_back(Employee::fromMap(row));
    }
    return employees;
}

Employee EmployeesRepository::saveEmployee(std::optional<std::int64_t> id, const std::string& name,
                                           const std::set<std::string>& permissions,
                                           const std::optional<std::string>& pin, const std::string& role) {
    const std::string cleanName = trim(name);
    const std::string cleanPin = typedPin(pin.value_or(std::string()));
    if (looksBlank(cleanName)) throw FormatException("Введите имя");
    requireTypedText(cleanName, "Имя");
    // A new employee must have a valid PIN, so pinHash is always set on the insert path below.
    if (!id && !PinHasher::isClearPin(cleanPin)) throw FormatException(kPinFormatMessage);
    // For an existing employee an empty PIN passes and keeps the stored hash; anything else must
    // be a valid PIN.
    if (!cleanPin.empty() && !PinHasher::isClearPin(cleanPin)) throw FormatException(kPinFormatMessage);

    const bool admin = role == Employee::adminRole;
    // Any role other than the admin role is stored as cashier.
    const std::string storedRole(admin ? Employee::adminRole : Employee::cashierRole);
    const std::string permissionList = EmployeePermissions::encode(admin ? allPermissions() : permissions);

    // The Argon2id work (a verification per active employee, then the new hash) runs before the
    // write lock is taken.
    if (!cleanPin.empty() && _pinTakenByOther(cleanPin, id)) throw FormatException("Такой PIN уже занят");
    const std::optional<std::string> pinHash =
        cleanPin.empty() ? std::nullopt : std::optional<std::string>(PinHasher::hash(cleanPin));

    // The row and its audit rows are kept or lost together.
    return database_.transaction([&] {
        // Read before the write, so the permissions audit row compares old and new; a new employee
        // has none and gets no such row.
        std::optional<std::string> previousPermissions;
        if (id) {
            if (const auto present = findEmployee(*id)) {
                previousPermissions = EmployeePermissions::encode(present->permissions());
            }
        }

        std::int64_t savedId = 0;
        if (!id) {
            _db().execute("INSERT INTO employees (name, pin, role, permissions) VALUES (?, ?, ?, ?)",
                          {cleanName, *pinHash, storedRole, permissionList});
            savedId = _db().lastInsertRowid();
        } else {
            const auto row = _db().queryOne("SELECT role FROM employees WHERE id = ?", {*id});
            if (!row) throw FormatException(kNotFoundMessage);
            // Demoting an administrator is refused when no other active administrator would
            // remain.
            if ((*row)["role"].text() == Employee::adminRole && !admin) _ensureAnotherAdmin(*id);
            if (!pinHash) {
                _db().execute("UPDATE employees SET name = ?, role = ?, permissions = ? WHERE id = ?",
                              {cleanName, storedRole, permissionList, *id});
            } else {
                _db().execute("UPDATE employees SET name = ?, role = ?, permissions = ?, pin = ? WHERE id = ?",
                              {cleanName, storedRole, permissionList, *pinHash, *id});
            }
            savedId = *id;
        }

        // Read back so the audit and the returned value show stored data, e.g. an administrator's
        // full permission list.
        const auto saved = findEmployee(savedId);
        if (!saved) throw FormatException(kNotFoundMessage);
        audit_.record("employee.changed", "employee",
                      {.entityId = savedId, .newValue = saved->name() + ", " + saved->role()});
        const std::string newPermissions = EmployeePermissions::encode(saved->permissions());
        if (previousPermissions && *previousPermissions != newPermissions) {
            audit_.record("employee.permissions", "employee",
                          {.entityId = savedId,
                           .oldValue = *previousPermissions,
                           .newValue = newPermissions,
                           .reason = saved->name()});
        }
        return *saved;
    });
}

std::optional<Employee> EmployeesRepository::findEmployee(std::int64_t id) {
    if (auto row = _db().queryOne("SELECT * FROM employees WHERE id = ?", {id})) return Employee::fromMap(*row);
    return std::nullopt;
}

void EmployeesRepository::archiveEmployee(std::int64_t id) {
    const auto employee = findEmployee(id);
    if (!employee) throw FormatException(kNotFoundMessage);
    // The last-administrator and open-shift checks run before the archive flag is set, so a
    // refusal leaves the row unchanged.
    if (employee->isAdmin()) _ensureAnotherAdmin(id);
    if (shifts_.openShiftIdFor(id)) throw FormatException("Сначала закройте смену сотрудника");
    _db().execute("UPDATE employees SET archived = 1 WHERE id = ?", {id});
    audit_.record("employee.changed", "employee",
                  {.entityId = id, .oldValue = employee->name(), .newValue = "в архиве"});
}

Employee EmployeesRepository::login(const std::string& pin) {
    const PinCheck check = beginLogin(pin);
    return finishLogin(check, check.matchingEmployee());
}

PinCheck EmployeesRepository::beginLogin(const std::string& pin) {
    // While waiting, the attempt is refused before any hash is read or checked, and is not counted
    // as a failure; after the fifth failure in a row the wait is 1 s.
    if (const Instant wait = throttle_.waitLeft(clock_.now()); wait > 0) {
        throw FormatException("Подождите " + std::to_string(wait) + " с");
    }
    std::vector<std::pair<std::int64_t, std::string>> candidates;
    for (const SqlRow& row : _db().query(kActiveByIdSql)) {
        candidates.emplace_back(row["id"].integer(), row["pin"].text());
    }
    // The typed PIN is trimmed here the same way saveEmployee trims it, so both compare the same
    // text.
    return PinCheck(typedPin(pin), std::move(candidates));
}

Employee EmployeesRepository::finishLogin(const PinCheck& check, std::optional<std::int64_t> matchingEmployee) {
    // No match, or an id that is not among the checked candidates, falls through to the failure
    // path.
    const std::string* matchedHash = matchingEmployee ? check.hashOf(*matchingEmployee) : nullptr;
    if (matchedHash != nullptr) {
        // The check ran while the program went on; the employee must still be the one checked.
        const auto row = _db().queryOne("SELECT * FROM employees WHERE id = ? AND archived = 0 AND pin = ?",
                                        {*matchingEmployee, *matchedHash});
        if (row) {
            const Employee employee = Employee::fromMap(*row);
            audit_.setActor(employee.id(), employee.name());
            // A damaged file takes no writes, but the owner must still get in to restore a backup.
            if (database_.writeRefusal().empty()) audit_.record("login", "employee", {.entityId = employee.id()});
            throttle_.succeeded();
            return employee;
        }
    }
    // Counted from the refusal: the verifications take their time.
    throttle_.failed(clock_.now());
    throw FormatException("Неверный PIN");
}

Employee EmployeesRepository::changePin(std::int64_t id, const std::string& pin) {
    // An empty PIN fails this check, unlike in saveEmployee; the rest, the uniqueness check,
    // hashing and auditing, comes from saveEmployee.
    if (!PinHasher::isClearPin(typedPin(pin))) throw FormatException(kPinFormatMessage);
    // Only an active employee may be given a new PIN; name, rights and role are passed back
    // unchanged.
    const auto row = _db().queryOne("SELECT * FROM employees WHERE id = ? AND archived = 0", {id});
    if (!row) throw FormatException(kNotFoundMessage);
    const Employee present = Employee::fromMap(*row);
    return saveEmployee(id, present.name(), present.permissions(), pin, present.role());
}

std::string EmployeesRepository::defaultAdminPin() { return ProgramSettings::defaultAdminPin(_db()); }

bool EmployeesRepository::defaultPinOpens(std::int64_t id) {
    // False for a missing, archived or non-administrator id; costs one hash verification.
    const auto row = _db().queryOne("SELECT pin FROM employees WHERE id = ? AND role = 'admin' AND archived = 0", {id});
    return row && PinHasher::verify(defaultAdminPin(), (*row)["pin"].text());
}

void EmployeesRepository::clearActor() { audit_.setActor(); }

std::optional<std::string> EmployeesRepository::defaultAdminPinHint() {
    const PinCheck check = defaultAdminPinCheck();
    // The default PIN is shown only while at least one active administrator's hash still matches
    // it.
    if (!check.matchingEmployee()) return std::nullopt;
    return check.pin();
}

PinCheck EmployeesRepository::defaultAdminPinCheck() {
    std::vector<std::pair<std::int64_t, std::string>> admins;
    for (const SqlRow& row :
         _db().query("SELECT id, pin FROM employees WHERE role = 'admin' AND archived = 0 ORDER BY id")) {
        admins.emplace_back(row["id"].integer(), row["pin"].text());
    }
    return PinCheck(defaultAdminPin(), std::move(admins));
}

void EmployeesRepository::_ensureAnotherAdmin(std::int64_t id) {
    const auto others =
        _db().scalar("SELECT COUNT(*) FROM employees WHERE role = 'admin' AND archived = 0 AND id <> ?", {id});
    // A result that does not read as an integer counts as no other administrator and refuses.
    if (others.toInt().value_or(0) == 0) throw FormatException(kLastAdminMessage);
}

// One slow verification per active employee until the first match; exceptId lets an employee keep
// its own PIN.
bool EmployeesRepository::_pinTakenByOther(const std::string& pin, std::optional<std::int64_t> exceptId) {
    for (const SqlRow& row : _db().query(kActiveByIdSql)) {
        if (exceptId && row["id"].integer() == *exceptId) continue;
        if (PinHasher::verify(pin, row["pin"].text())) return true;
    }
    return false;
}

}  // namespace kavro
