#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/period.h"
#include "data/services/database/backup_file.h"
#include "data/services/database/restore_report.h"
#include "domain/audit/audit_entry.h"
#include "domain/models/employee.h"
#include "domain/stock/costing_method.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The administrative pages' view model: the active employees and the settings map, and the
// employee, settings, costing and backup actions, each followed by a reload. It refuses
// employee changes the logged-in employee may not make, whichever screen asks.
class AdminViewModel : public QObject {
    Q_OBJECT
public:
    using Failed = std::function<void(std::exception_ptr)>;

    AdminViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    // Empty until the first load.
    const std::vector<Employee>& employees() const { return employees_; }
    const std::map<std::string, std::string>& settings() const { return settings_; }

    // Reads both on the UI thread, as every action's reload does.
    void load();
    // The same read off the UI thread (the start's load); loading() holds until it arrives or
    // fails. A load meanwhile supersedes it. Its error goes to `failed`.
    void loadInBackground(Failed failed);
    bool loading() const { return loading_; }
    // A load has arrived: until then the lists are empty, not the stored ones.
    bool loaded() const { return loaded_; }

    // Only a logged-in employee who may manage employees changes them. Who is not an
    // administrator may neither touch an administrator's card nor make anyone one, and may
    // grant only rights held themselves.
    void saveEmployee(std::optional<std::int64_t> id, const std::string& name, const std::set<std::string>& permissions,
                      const std::optional<std::string>& pin, const std::string& role);
    void archiveEmployee(std::int64_t id);

    // Only a logged-in employee who may manage the settings changes them (or the costing method).
    void saveSettings(const std::map<std::string, std::string>& pairs);
    // The label layout the label dialog remembers: only "label_" keys, for whoever may print labels.
    void saveLabelSettings(const std::map<std::string, std::string>& pairs);
    void setCostingMethod(CostingMethod method);
    CostingMethod costingMethod();
    // The report service's address and token are both set and the last delivery did not fail.
    bool reportServiceReady();

    std::vector<BackupFile> backups();
    // Returns the new backup's path.
    std::string createBackup();
    // Only a file listed in the backups folder is taken. After the replacement this view model
    // reloads and databaseReplaced tells the others, which still hold the previous file's data.
    RestoreReport restoreBackup(const std::string& path);
    std::optional<Instant> lastBackupAt();
    // The newest entries, only those of the action when one is given.
    std::vector<AuditEntry> auditLog(const std::optional<std::string>& action = std::nullopt);
    std::string databasePath();

signals:
    void changed();
    // A restore put another database file in place.
    void databaseReplaced();
    void loadingChanged();

private:
    struct Lists {
        std::vector<Employee> employees;
        std::map<std::string, std::string> settings;
    };
    static Lists read(KavroRepository& repository);
    void setLoading(bool loading);

    // The logged-in employee as stored now, refused unless it may manage employees.
    Employee _manager();
    // The logged-in employee as stored now, refused unless it holds the right.
    Employee _actorWith(std::string_view right, const char* refusal);
    void _ensureMaySave(std::optional<std::int64_t> id, const std::set<std::string>& permissions,
                        const std::string& role);

    KavroRepository& repository_;
    BackgroundReads& reads_;
    // Numbers the reads, so that a background one older than the last read lands nowhere.
    int generation_ = 0;
    bool loading_ = false;
    bool loaded_ = false;
    std::vector<Employee> employees_;
    std::map<std::string, std::string> settings_;
};

}  // namespace kavro
