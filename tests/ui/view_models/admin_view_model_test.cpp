/*
 * Tests the administration view model against a real database opened in a temporary folder. A load
 * fills its employees and settings, each successful change reloads them and emits changed once,
 * and a refusal reaches the caller as a FormatException's text with no reload and no signal.
 * Employee changes are checked against whoever the session view model has logged in, so most tests
 * call loginAndWait first. Employees set up by addEmployee go straight through the repository,
 * which accepts them with nobody logged in.
 */
#include "ui/view_models/admin_view_model.h"

#include <QSignalSpy>
#include <functional>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/employee_permissions.h"
#include "support/qt/qt_application.h"
#include "support/qt/session_login.h"
#include "support/temp_dir.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/session_view_model.h"

namespace kavro::test {
namespace {

using Permissions = std::set<std::string>;

class AdminViewModelTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the temporary folder exists before HOME points at
    // it and the database opens after both; ensureQtApplication runs only once every member is
    // built.
    AdminViewModelTest()
        : home_("HOME", dir_.path().c_str()),
          database_(DatabaseService::open(dir_.path().string())),
          repository_(*database_),
          reads_(*database_),
          admin_(repository_, reads_),
          session_(repository_) {
        ensureQtApplication();
    }

    // Saved straight through the repository, as an earlier administrator would have.
    Employee addEmployee(const std::string& name, const std::string& pin, const Permissions& permissions,
                         const std::string& role = "cashier") {
        // A std::nullopt id makes a new employee; the repository keeps whatever it is given, since
        // no logged-in employee is consulted here.
        return repository_.employees().saveEmployee(std::nullopt, name, permissions, pin, role);
    }

    // Reads the stored row rather than the view model's list, so it shows what was saved even when
    // a refusal left that list unreloaded; the employee is expected to exist.
    Permissions storedPermissions(std::int64_t id) { return repository_.employees().findEmployee(id)->permissions(); }

    // The refusal's text, or "" when the action went through.
    static std::string refusal(const std::function<void()>& action) {
        // Only FormatException is caught: any other exception leaves this helper and fails the
        // test, and an empty result means the action completed.
        try {
            action();
        } catch (const FormatException& e) {
            return e.what();
        }
        return {};
    }

    TempDir dir_;
    ScopedEnv home_;
    std::unique_ptr<DatabaseService> database_;
    KavroRepository repository_;
    BackgroundReads reads_;
    AdminViewModel admin_;
    SessionViewModel session_;
};

// A fresh database holds one employee named "Администратор" and a shop_name of "Магазин"; one load
// emits changed exactly once.
TEST_F(AdminViewModelTest, HoldsNothingUntilLoadedThenTheActiveEmployeesAndEverySetting) {
    EXPECT_TRUE(admin_.employees().empty());
    EXPECT_TRUE(admin_.settings().empty());
    QSignalSpy changed(&admin_, &AdminViewModel::changed);

    admin_.load();

    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(admin_.employees().size(), 1u);
    EXPECT_EQ(admin_.employees()[0].name(), "Администратор");
    EXPECT_EQ(admin_.settings().at("shop_name"), "Магазин");
    EXPECT_EQ(admin_.databasePath(), database_->path());
}

// Each of the six mutators adds exactly one to the count, so after saveEmployee, archiveEmployee,
// saveSettings, setCostingMethod, createBackup and restoreBackup it reads 1 to 6.
TEST_F(AdminViewModelTest, EveryMutatorReloadsAndNotifies) {
    loginAndWait(session_, "9274");
    admin_.load();
    QSignalSpy changed(&admin_, &AdminViewModel::changed);

    // The surrounding spaces are trimmed: "  Ирина " is stored as "Ирина".
    admin_.saveEmployee(std::nullopt, "  Ирина ", {"sell", "returns"}, "1111", "cashier");
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(admin_.employees().size(), 2u);
    const Employee irina = admin_.employees()[1];
    EXPECT_EQ(irina.name(), "Ирина");

    // An archived employee drops out of the list, which holds active employees only.
    admin_.archiveEmployee(irina.id());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(admin_.employees().size(), 1u);

    admin_.saveSettings({{"receipt_footer", "Ждём снова"}});
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(admin_.settings().at("receipt_footer"), "Ждём снова");

    // The default method is average; choosing fifo also writes "fifo" under costing_method in the
    // settings.
    EXPECT_EQ(admin_.costingMethod(), CostingMethod::average);
    admin_.setCostingMethod(CostingMethod::fifo);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(admin_.costingMethod(), CostingMethod::fifo);
    EXPECT_EQ(admin_.settings().at("costing_method"), "fifo");

    EXPECT_TRUE(admin_.backups().empty());
    EXPECT_FALSE(admin_.lastBackupAt().has_value());
    // The returned path is the new backup's; lastBackupAt is that file's modified time, and the
    // audit log filtered by "backup.created" holds one entry whose new value is the path, while
    // the unfiltered log holds more.
    const std::string path = admin_.createBackup();
    EXPECT_EQ(changed.count(), 5);
    ASSERT_EQ(admin_.backups().size(), 1u);
    EXPECT_EQ(admin_.backups()[0].path(), path);
    EXPECT_EQ(admin_.lastBackupAt(), admin_.backups()[0].modified());
    const std::vector<AuditEntry> created = admin_.auditLog("backup.created");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].newValue(), path);
    EXPECT_GT(admin_.auditLog().size(), created.size());

    // The backup was made after the switch to fifo, so restoring it keeps fifo and the single
    // employee; it was written by this same program, so its version equals the schema version.
    const RestoreReport report = admin_.restoreBackup(path);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(report.schemaVersion(), report.backupVersion());
    EXPECT_EQ(admin_.settings().at("costing_method"), "fifo");
    EXPECT_EQ(admin_.employees().size(), 1u);
}

// Four refusals, each with its own message: a two-digit PIN, the PIN the administrator already
// uses, demoting the only administrator and archiving the only administrator; none of them emits
// changed.
TEST_F(AdminViewModelTest, ARefusalReachesTheCallerWithoutAReload) {
    loginAndWait(session_, "9274");
    admin_.load();
    QSignalSpy changed(&admin_, &AdminViewModel::changed);
    const std::int64_t adminId = admin_.employees()[0].id();

    EXPECT_EQ(refusal([&] { admin_.saveEmployee(std::nullopt, "Ирина", {"sell"}, "12", "cashier"); }),
              "PIN должен содержать 4–6 цифр");
    EXPECT_EQ(refusal([&] { admin_.saveEmployee(std::nullopt, "Ирина", {"sell"}, "9274", "cashier"); }),
              "Такой PIN уже занят");
    EXPECT_EQ(refusal([&] { admin_.saveEmployee(adminId, "Администратор", {"sell"}, std::nullopt, "cashier"); }),
              "Нельзя удалить или понизить последнего администратора");
    EXPECT_EQ(refusal([&] { admin_.archiveEmployee(adminId); }),
              "Нельзя удалить или понизить последнего администратора");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(admin_.employees().size(), 1u);
}

// Saved with the admin role and only {"sell"}, Мария is still stored with every permission; once
// demoted to cashier she keeps exactly the given set, compared as a sorted std::set.
TEST_F(AdminViewModelTest, ACashierKeepsExactlyTheGivenRightsAndADemotedAdministratorLosesTheRest) {
    loginAndWait(session_, "9274");
    const Employee maria = addEmployee("Мария", "2222", {"sell"}, "admin");
    ASSERT_EQ(storedPermissions(maria.id()).size(), EmployeePermissions::all.size());

    admin_.saveEmployee(maria.id(), "Мария", {"sell", "give_discount"}, std::nullopt, "cashier");

    const Employee demoted = *repository_.employees().findEmployee(maria.id());
    EXPECT_EQ(demoted.role(), "cashier");
    EXPECT_EQ(demoted.permissions(), (Permissions{"give_discount", "sell"}));
    EXPECT_TRUE(demoted.can(EmployeePermissions::giveDiscount));
    for (const char* lost : {"manage_employees", "view_profit", "view_taxes", "manage_customers"}) {
        EXPECT_FALSE(demoted.can(lost)) << lost;
    }
    // Her PIN was left alone.
    EXPECT_EQ(repository_.employees().login("2222").id(), maria.id());
}

// Олег holds manage_employees but has the default cashier role. Each listed change is refused with
// the expected message and nothing is stored, and only the three allowed saves at the end emit
// changed.
TEST_F(AdminViewModelTest, ARefusedChangeOfAManagerWhoIsNotAnAdministrator) {
    const Employee admin = repository_.employees().listEmployees()[0];
    const Employee manager = addEmployee("Олег", "3333", {"sell", "returns", "manage_employees"});
    const Employee cashier = addEmployee("Ирина", "4444", {"sell", "view_taxes"});
    loginAndWait(session_, "3333");
    admin_.load();
    QSignalSpy changed(&admin_, &AdminViewModel::changed);

    struct Case {
        const char* name;
        std::function<void()> action;
        std::string message;
    };
    const std::string noAdminRole = "Назначить администратора может только администратор";
    const std::string adminCard = "Карточку администратора может изменить только администратор";
    const Case refused[] = {
        {"a new administrator", [&] { admin_.saveEmployee(std::nullopt, "Пётр", {"sell"}, "5555", "admin"); },
         noAdminRole},
        {"a cashier made administrator",
         [&] { admin_.saveEmployee(cashier.id(), "Ирина", {"sell"}, std::nullopt, "admin"); }, noAdminRole},
        {"the manager making himself administrator",
         [&] { admin_.saveEmployee(manager.id(), "Олег", {"sell"}, std::nullopt, "admin"); }, noAdminRole},
        {"an administrator renamed",
         [&] { admin_.saveEmployee(admin.id(), "Главный", {"sell"}, std::nullopt, "admin"); }, adminCard},
        {"an administrator demoted",
         [&] { admin_.saveEmployee(admin.id(), "Администратор", {"sell"}, std::nullopt, "cashier"); }, adminCard},
        {"an administrator archived", [&] { admin_.archiveEmployee(admin.id()); },
         "Удалить администратора может только администратор"},
        {"a right the manager lacks",
         [&] {
             admin_.saveEmployee(cashier.id(), "Ирина", {"sell", "view_taxes", "give_discount"}, std::nullopt,
                                 "cashier");
         },
         "Нельзя выдать право «Скидки на чек»: у вас его нет"},
        {"a new employee with a right the manager lacks",
         [&] {
             admin_.saveEmployee(std::nullopt, "Пётр", {"sell", "cash"}, "5555", "cashier");
         },
         "Нельзя выдать право «Внесение и инкассация»: у вас его нет"},
    };
    // The case name tags any mismatch, so a failure says which refusal went wrong.
    for (const Case& c : refused) EXPECT_EQ(refusal(c.action), c.message) << c.name;
    EXPECT_EQ(changed.count(), 0);
    // The refused saves left no trace: the administrator keeps the role, the cashier keeps her two
    // rights and no fourth employee was added.
    EXPECT_EQ(repository_.employees().findEmployee(admin.id())->role(), "admin");
    EXPECT_EQ(storedPermissions(cashier.id()), (Permissions{"sell", "view_taxes"}));
    EXPECT_EQ(repository_.employees().listEmployees().size(), 3u);

    // What the manager holds he may give; what the employee already has he may keep or take away.
    admin_.saveEmployee(cashier.id(), "Ирина", {"sell", "returns", "view_taxes"}, std::nullopt, "cashier");
    // Adding returns, which the manager holds, is allowed alongside view_taxes, which he lacks but
    // she already had.
    EXPECT_EQ(storedPermissions(cashier.id()), (Permissions{"returns", "sell", "view_taxes"}));
    // Dropping view_taxes is allowed even though the manager lacks it.
    admin_.saveEmployee(cashier.id(), "Ирина", {"sell"}, std::nullopt, "cashier");
    EXPECT_EQ(storedPermissions(cashier.id()), (Permissions{"sell"}));
    admin_.saveEmployee(std::nullopt, "Пётр", {"sell", "returns"}, "5555", "cashier");
    // Three successful saves, three signals.
    EXPECT_EQ(changed.count(), 3);
}

// Refusals come in order: first "no current employee", then "no right to manage employees" for a
// logged-in cashier without manage_employees, checked again against the session's current state.
TEST_F(AdminViewModelTest, OnlyALoggedInEmployeeWhoMayManageEmployeesChangesThem) {
    const Employee cashier = addEmployee("Ирина", "4444", {"sell"});
    admin_.load();
    const auto save = [&] { admin_.saveEmployee(cashier.id(), "Ира", {"sell"}, std::nullopt, "cashier"); };

    EXPECT_EQ(refusal(save), "Нет текущего сотрудника");
    loginAndWait(session_, "4444");
    EXPECT_EQ(refusal(save), "Нет права на управление сотрудниками");
    EXPECT_EQ(refusal([&] { admin_.archiveEmployee(cashier.id()); }), "Нет права на управление сотрудниками");

    // A right taken away counts at once, without logging in again.
    loginAndWait(session_, "9274");
    // The administrator gives Ирина manage_employees so that she can make the next save herself.
    admin_.saveEmployee(cashier.id(), "Ирина", {"sell", "manage_employees"}, std::nullopt, "cashier");
    loginAndWait(session_, "4444");
    // This save succeeds because she still holds manage_employees, and it takes that right from
    // her; the next attempt is refused without a new login.
    admin_.saveEmployee(cashier.id(), "Ира", {"sell"}, std::nullopt, "cashier");
    EXPECT_EQ(refusal(save), "Нет права на управление сотрудниками");
    session_.logout();
    EXPECT_EQ(refusal(save), "Нет текущего сотрудника");
}

}  // namespace
}  // namespace kavro::test
