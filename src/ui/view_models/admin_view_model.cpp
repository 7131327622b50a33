#include "ui/view_models/admin_view_model.h"

#include <algorithm>
#include <string_view>

#include "core/errors/format_exception.h"
#include "data/audit/audit_service.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/models/employee_permissions.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/permission_titles.h"

namespace kavro {

AdminViewModel::AdminViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent), repository_(repository), reads_(reads) {}

AdminViewModel::Lists AdminViewModel::read(KavroRepository& repository) {
    std::vector<Employee> employees = repository.employees().listEmployees();
    return {std::move(employees), repository.settings().getSettings()};
}

void AdminViewModel::load() {
    Lists lists = read(repository_);
    ++generation_;
    employees_ = std::move(lists.employees);
    settings_ = std::move(lists.settings);
    setLoading(false);
    emit changed();
}

void AdminViewModel::loadInBackground(Failed failed) {
    const int generation = ++generation_;
    setLoading(true);
    reads_.run(
        this, [](KavroRepository& repository) { return read(repository); },
        [this, generation](Lists lists) {
            if (generation != generation_) return;
            employees_ = std::move(lists.employees);
            settings_ = std::move(lists.settings);
            setLoading(false);
            emit changed();
        },
        [this, generation, failed = std::move(failed)](std::exception_ptr error) {
            if (generation != generation_) return;
            setLoading(false);
            if (failed) failed(error);
        });
}

void AdminViewModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

void AdminViewModel::saveEmployee(std::optional<std::int64_t> id, const std::string& name,
                                  const std::set<std::string>& permissions, const std::optional<std::string>& pin,
                                  const std::string& role) {
    _ensureMaySave(id, permissions, role);
    repository_.employees().saveEmployee(id, name, permissions, pin, role);
    load();
}

void AdminViewModel::archiveEmployee(std::int64_t id) {
    if (!_manager().isAdmin()) {
        const std::optional<Employee> target = repository_.employees().findEmployee(id);
        if (target && target->isAdmin()) throw FormatException("Удалить администратора может только администратор");
    }
    repository_.employees().archiveEmployee(id);
    load();
}

void AdminViewModel::saveSettings(const std::map<std::string, std::string>& pairs) {
    repository_.settings().saveSettings(pairs);
    load();
}

void AdminViewModel::setCostingMethod(CostingMethod method) {
    repository_.settings().saveSettings({{"costing_method", costingMethodCode(method)}});
    load();
}

CostingMethod AdminViewModel::costingMethod() { return repository_.costing().method(); }

std::vector<BackupFile> AdminViewModel::backups() { return repository_.backups().listBackups(); }

std::string AdminViewModel::createBackup() {
    std::string path = repository_.backups().createBackup();
    load();
    return path;
}

RestoreReport AdminViewModel::restoreBackup(const std::string& path) {
    RestoreReport report = repository_.backups().restoreBackup(path);
    load();
    return report;
}

std::optional<Instant> AdminViewModel::lastBackupAt() { return repository_.backups().lastBackupAt(); }

std::vector<AuditEntry> AdminViewModel::auditLog(const std::optional<std::string>& action) {
    return repository_.audit().list(action);
}

std::string AdminViewModel::databasePath() { return repository_.database().path(); }

Employee AdminViewModel::_manager() {
    // The audit actor is whoever logged in last; read afresh, so rights taken away count at once.
    const std::optional<std::int64_t> actorId = repository_.audit().actorId();
    if (!actorId) throw FormatException("Нет текущего сотрудника");
    const std::vector<Employee> active = repository_.employees().listEmployees();
    const auto it = std::find_if(active.begin(), active.end(), [&](const Employee& e) { return e.id() == *actorId; });
    if (it == active.end()) throw FormatException("Нет текущего сотрудника");
    if (!it->can(EmployeePermissions::manageEmployees)) throw FormatException("Нет права на управление сотрудниками");
    return *it;
}

void AdminViewModel::_ensureMaySave(std::optional<std::int64_t> id, const std::set<std::string>& permissions,
                                    const std::string& role) {
    const Employee manager = _manager();
    if (manager.isAdmin()) return;

    std::set<std::string> present;
    if (id) {
        if (const std::optional<Employee> target = repository_.employees().findEmployee(*id)) {
            if (target->isAdmin()) throw FormatException("Карточку администратора может изменить только администратор");
            present = target->permissions();
        }
    }
    if (role == Employee::adminRole) throw FormatException("Назначить администратора может только администратор");
    // Only what is added counts: taking away a right the manager lacks gives nobody anything.
    for (const std::string_view code : EmployeePermissions::all) {
        const std::string key(code);
        if (permissions.contains(key) && !present.contains(key) && !manager.can(code)) {
            throw FormatException("Нельзя выдать право «" + std::string(PermissionTitles::title(code)) +
                                  "»: у вас его нет");
        }
    }
}

}  // namespace kavro
