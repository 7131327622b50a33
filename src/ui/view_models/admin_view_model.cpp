/*
 * Carries the administration pages' data and actions over the repository. The static read lists
 * the employees and the shop settings, with the program's own settings filtered out; load runs it
 * on the UI thread and loadInBackground hands it to BackgroundReads, and both raise generation_ so
 * that a background result older than the latest read is dropped. Employee, settings and costing
 * writes first check the logged-in employee through _actorWith or _manager. Every write here then
 * reloads, so the lists and changed() follow each action. A restore also emits databaseReplaced
 * after its reload.
 */
#include "ui/view_models/admin_view_model.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "core/errors/format_exception.h"
#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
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
    std::map<std::string, std::string> settings = repository.settings().getSettings();
    // The service addresses are the program's, not the shop's: no screen shows or edits them.
    std::erase_if(settings, [](const auto& pair) { return ProgramSettings::isProgramSetting(pair.first); });
    return {std::move(employees), std::move(settings)};
}

void AdminViewModel::load() {
    Lists lists = read(repository_);
    // Raising the generation makes any background read still in flight return early, since this
    // read is newer. That is also why loading is cleared below: the older read's callbacks will no
    // longer clear it.
    ++generation_;
    employees_ = std::move(lists.employees);
    settings_ = std::move(lists.settings);
    loaded_ = true;
    setLoading(false);
    emit changed();
}

void AdminViewModel::loadInBackground(Failed failed) {
    // The captured number identifies this read. Both callbacks compare it with generation_ and do
    // nothing if another read has started since. For example, a background read numbered 3 is
    // discarded once a load has made generation_ 4.
    const int generation = ++generation_;
    setLoading(true);
    reads_.run(
        this, [](KavroRepository& repository) { return read(repository); },
        [this, generation](Lists lists) {
            if (generation != generation_) return;
            employees_ = std::move(lists.employees);
            settings_ = std::move(lists.settings);
            loaded_ = true;
            setLoading(false);
            emit changed();
        },
        [this, generation, failed = std::move(failed)](std::exception_ptr error) {
            // Only the current read reports a failure, and it calls `failed` only when a handler
            // was given.
            if (generation != generation_) return;
            setLoading(false);
            if (failed) failed(error);
        });
}

// Emits loadingChanged only on a real change, so successive loads that each set false do not
// signal again.
void AdminViewModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

void AdminViewModel::saveEmployee(std::optional<std::int64_t> id, const std::string& name,
                                  const std::set<std::string>& permissions, const std::optional<std::string>& pin,
                                  const std::string& role) {
    // The rights check runs before anything is written. A refusal throws FormatException, and
    // nothing is saved or reloaded.
    _ensureMaySave(id, permissions, role);
    repository_.employees().saveEmployee(id, name, permissions, pin, role);
    load();
}

void AdminViewModel::archiveEmployee(std::int64_t id) {
    // _manager throws first if the actor may not manage employees at all. An administrator may
    // then archive anyone; anyone else is refused only when the target is found and is an
    // administrator.
    if (!_manager().isAdmin()) {
        const std::optional<Employee> target = repository_.employees().findEmployee(id);
        if (target && target->isAdmin()) throw FormatException("Удалить администратора может только администратор");
    }
    repository_.employees().archiveEmployee(id);
    load();
}

void AdminViewModel::saveSettings(const std::map<std::string, std::string>& pairs) {
    _actorWith(EmployeePermissions::manageSettings, "Нет права на изменение настроек");
    // Every key is checked before any is saved, so a single program key rejects the whole map with
    // invalid_argument.
    for (const auto& pair : pairs) {
        // The program's own settings are written by nothing a screen offers.
        if (ProgramSettings::isProgramSetting(pair.first)) {
            throw std::invalid_argument("not a shop setting: " + pair.first);
        }
    }
    repository_.settings().saveSettings(pairs);
    load();
}

void AdminViewModel::saveLabelSettings(const std::map<std::string, std::string>& pairs) {
    _actorWith(EmployeePermissions::printLabels, "Нет права на печать этикеток");
    for (const auto& pair : pairs) {
        // As above, one key without the "label_" prefix refuses the whole batch:
        // {"label_rows","3"} passes, while an added "shop_name" entry fails it.
        if (!pair.first.starts_with("label_")) throw std::invalid_argument("not a label setting: " + pair.first);
    }
    repository_.settings().saveSettings(pairs);
    load();
}

void AdminViewModel::setCostingMethod(CostingMethod method) {
    _actorWith(EmployeePermissions::manageSettings, "Нет права на изменение настроек");
    // Stored under costing_method as the code costingMethodCode gives. The reload then carries it
    // in settings_.
    repository_.settings().saveSettings({{"costing_method", costingMethodCode(method)}});
    load();
}

bool AdminViewModel::reportServiceReady() {
    SettingsRepository& settings = repository_.settings();
    // The address and token come from the program settings, which settings_ omits. The delivery
    // error is taken from settings_, so it reflects the last load, and it counts only when it is
    // non-empty.
    if (settings.programSetting(std::string(ProgramSettings::reportServiceUrlKey)).empty()) return false;
    if (settings.programSetting(std::string(ProgramSettings::reportServiceTokenKey)).empty()) return false;
    const auto error = settings_.find("report_email_last_error");
    return error == settings_.end() || error->second.empty();
}

CostingMethod AdminViewModel::costingMethod() { return repository_.costing().method(); }

std::vector<BackupFile> AdminViewModel::backups() { return repository_.backups().listBackups(); }

std::string AdminViewModel::createBackup() {
    std::string path = repository_.backups().createBackup();
    load();
    return path;
}

RestoreReport AdminViewModel::restoreBackup(const std::string& path) {
    // Compared by real path, so neither "..", a link nor another spelling smuggles a file in.
    std::error_code failed;
    // canonical resolves links and dot segments and fails on a file that does not exist; such a
    // failure leaves known false.
    const std::filesystem::path wanted = std::filesystem::canonical(path, failed);
    const std::vector<BackupFile> listed = repository_.backups().listBackups();
    const bool known = !failed && std::any_of(listed.begin(), listed.end(), [&](const BackupFile& backup) {
        std::error_code ignored;
        // Each listed backup is resolved too. One that fails to resolve yields an empty path,
        // which never equals a resolved wanted path.
        return std::filesystem::canonical(backup.path(), ignored) == wanted;
    });
    if (!known) throw FormatException("Восстановить можно только копию из папки резервных копий");
    RestoreReport report = repository_.backups().restoreBackup(path);
    load();
    // Emitted after this model's own reload, so listeners act while this model already holds the
    // new file's lists.
    emit databaseReplaced();
    return report;
}

std::optional<Instant> AdminViewModel::lastBackupAt() { return repository_.backups().lastBackupAt(); }

std::vector<AuditEntry> AdminViewModel::auditLog(const std::optional<std::string>& action) {
    return repository_.audit().list(action);
}

std::string AdminViewModel::databasePath() { return repository_.database().path(); }

Employee AdminViewModel::_manager() {
    return _actorWith(EmployeePermissions::manageEmployees, "Нет права на управление сотрудниками");
}

Employee AdminViewModel::_actorWith(std::string_view right, const char* refusal) {
    // The audit actor is whoever logged in last; read afresh, so rights taken away count at once.
    const std::optional<std::int64_t> actorId = repository_.audit().actorId();
    if (!actorId) throw FormatException("Нет текущего сотрудника");
    // The actor must still appear in listEmployees; one no longer listed is refused as if nobody
    // were logged in.
    const std::vector<Employee> active = repository_.employees().listEmployees();
    const auto it = std::find_if(active.begin(), active.end(), [&](const Employee& e) { return e.id() == *actorId; });
    if (it == active.end()) throw FormatException("Нет текущего сотрудника");
    if (!it->can(right)) throw FormatException(refusal);
    return *it;
}

void AdminViewModel::_ensureMaySave(std::optional<std::int64_t> id, const std::set<std::string>& permissions,
                                    const std::string& role) {
    const Employee manager = _manager();
    // An administrator skips every further check, including those on admin cards and on granted
    // rights.
    if (manager.isAdmin()) return;

    std::set<std::string> present;
    // For a new card, or an id that finds nobody, present stays empty, so every requested right
    // counts as added.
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
        // A right the target already holds passes even when the manager lacks it. A newly added
        // right must be one the manager has, and a refusal names it by its screen title.
        if (permissions.contains(key) && !present.contains(key) && !manager.can(code)) {
            throw FormatException("Нельзя выдать право «" + std::string(PermissionTitles::title(code)) +
                                  "»: у вас его нет");
        }
    }
}

}  // namespace kavro
