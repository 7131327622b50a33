/*
 * Drives the employees page of the desktop shell with real clicks and key presses, then checks
 * both the widgets and what the repository stored. The fixture finds widgets by object name:
 * page() opens the employees destination when needed, openNew and openEdit click a button and
 * return the open dialog, and type, save and messageIn fill the dialog, submit it and read its own
 * snack bar. Almost every test logs in first, because page() throws unless the shell is the home
 * widget. Each step that changes the UI is followed by settle() before anything is asserted.
 */
#include "ui/features/employees/employees_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "domain/models/employee_permissions.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/permission_titles.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using Permissions = std::set<std::string>;

// Fixture whose helpers return references or throw std::logic_error, so a missing widget stops the
// test at once instead of being dereferenced as null later.
class EmployeesViewTest : public UiTest {
protected:
    // The registry's AdminViewModel holds the employee list the page draws. Tests read its order
    // and size after each change.
    AdminViewModel& admin() { return app().registry().get<AdminViewModel>(); }

    // Written straight to the database, then shown as after any change.
    Employee addEmployee(const std::string& name, const std::string& pin, const Permissions& permissions,
                         const std::string& role = "cashier") {
        // std::nullopt as the id makes this a new employee. The repository takes name,
        // permissions, pin, role, which is a different order from this helper's parameters. The
        // returned Employee carries the id used in card object names.
        const Employee saved = repository().employees().saveEmployee(std::nullopt, name, permissions, pin, role);
        admin().load();
        return saved;
    }

    // With the default PIN the session belongs to the seeded administrator; the own-card and
    // last-administrator tests rely on that.
    void startAndLogin(const QString& pin = defaultPin) {
        start();
        loginWithPin(pin);
    }

    EmployeesView& page() {
        // Before login the home widget is not a DesktopShell, so the cast yields null and the
        // helper throws.
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        // An employees page that is already shown is reused, so repeated calls do not select the
        // destination again.
        if (auto* shown = shell->findChild<EmployeesView*>()) return *shown;
        shell->select(ShellDestination::Page::employees);
        // The page is created while events are processed, so the search only happens after
        // settle().
        settle();
        auto* shown = shell->findChild<EmployeesView*>();
        if (shown == nullptr) throw std::logic_error("the employees page is not shown");
        return *shown;
    }

    QToolButton* cardButton(const char* kind, std::int64_t id) {
        // Builds names such as "editEmployee_7" or "deleteEmployee_7". It returns nullptr when no
        // card has that id, which the delete tests use as proof of removal.
        return page().findChild<QToolButton*>(QString::fromLatin1(kind) + "Employee_" + QString::number(id));
    }

    // Null while no dialog is open; tests compare it with nullptr after saving to learn whether
    // the dialog closed.
    EmployeeDialog* dialog() { return page().findChild<EmployeeDialog*>(); }

    EmployeeDialog& openNew() {
        QTest::mouseClick(page().findChild<QPushButton*>("addEmployeeButton"), Qt::LeftButton);
        settle();
        // Throws instead of returning a reference to null when the click opened nothing.
        if (dialog() == nullptr) throw std::logic_error("no employee dialog");
        return *dialog();
    }

    EmployeeDialog& openEdit(std::int64_t id) {
        QTest::mouseClick(cardButton("edit", id), Qt::LeftButton);
        settle();
        if (dialog() == nullptr) throw std::logic_error("no employee dialog");
        return *dialog();
    }

    static QLineEdit* field(QWidget& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }
    static QComboBox* role(QWidget& dialog) { return dialog.findChild<QComboBox*>("employeeRoleField"); }
    // Tile names are "permission_" plus the code. The explicit length is needed because a
    // string_view need not end in a terminator.
    static QCheckBox* tile(QWidget& dialog, std::string_view code) {
        return dialog.findChild<QCheckBox*>("permission_" + QString::fromUtf8(code.data(), qsizetype(code.size())));
    }
    // Collects the codes whose tile is checked, walking EmployeePermissions::all. It relies on
    // every code having a tile, which the new-employee test asserts.
    static Permissions ticked(QWidget& dialog) {
        Permissions codes;
        for (std::string_view code : EmployeePermissions::all) {
            if (tile(dialog, code)->isChecked()) codes.insert(std::string(code));
        }
        return codes;
    }
    // Typed key by key where the test keyboard has the keys (digits, Latin letters), pasted otherwise.
    static void type(QWidget& dialog, const char* name, const QString& text) {
        QLineEdit* edit = field(dialog, name);
        // Clearing first makes each call replace the field's text rather than append to it.
        edit->clear();
        bool ascii = true;
        // A single code unit at or above 0x80 sends the whole text through insert(). For example,
        // "1a2" is typed key by key, so the PIN field's filtering applies to the 'a', while a
        // Cyrillic name is inserted in one go.
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            edit->insert(text);
        }
    }
    void save(QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("saveEmployeeButton"), Qt::LeftButton);
        // settle() lets validation run, and the dialog close on success, before the caller checks.
        settle();
    }
    static QString messageIn(QWidget& dialog) {
        auto* bar = dialog.findChild<SnackBar*>("snackBar");
        // Gives an empty string when there is no bar or it is hidden, so "no message" compares as
        // empty.
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }

    void confirmDelete(std::int64_t id) {
        // The delete button must exist and be enabled for the question to appear. If the ASSERT
        // fails, it returns only from this helper.
        QTest::mouseClick(cardButton("delete", id), Qt::LeftButton);
        settle();
        auto* question = page().findChild<ConfirmDialog*>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->findChild<QLabel*>("confirmTitle")->text(), "Удалить сотрудника?");
        QTest::mouseClick(question->findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
        settle();
    }

    // Dereferences the optional without a check, so the id must still exist in the repository.
    Employee stored(std::int64_t id) { return *repository().employees().findEmployee(id); }
};

TEST_F(EmployeesViewTest, StartUpProvidesTheAdministrationViewModelAlreadyLoaded) {
    // No login: the view model must already be loaded when the app starts, with only the seeded
    // administrator and the default settings.
    start();
    ASSERT_EQ(admin().employees().size(), 1u);
    EXPECT_EQ(admin().employees()[0].name(), "Администратор");
    EXPECT_EQ(admin().settings().at("receipt_footer"), "Спасибо за покупку!");
}

TEST_F(EmployeesViewTest, CardsInListOrderWithDeleteDisabledOnlyOnTheOwnCard) {
    startAndLogin();
    const Employee irina = addEmployee("Ирина", "1111", {"sell"});
    const Employee maria = addEmployee("Мария", "2222", {"sell"}, "admin");
    // The logged-in administrator's id, for checking the own-card rule.
    const std::int64_t self = session().employee()->id();

    EmployeesView& view = page();
    QStringList names;
    for (const Employee& e : admin().employees()) names << QString::fromStdString(e.name());
    // The order compared is the view model's, and the administrator added last comes before the
    // cashier added first, so it is not insertion order.
    EXPECT_EQ(names, (QStringList{"Администратор", "Мария", "Ирина"}));
    EXPECT_EQ(view.findChild<QWidget*>("employeeCard_" + QString::number(maria.id()))
                  ->findChild<QLabel*>("employeeRole")
                  ->text(),
              "Администратор");
    EXPECT_EQ(view.findChild<QWidget*>("employeeCard_" + QString::number(irina.id()))
                  ->findChild<QLabel*>("employeeRole")
                  ->text(),
              "Кассир");
    // Deleting is blocked only on the logged-in employee's own card; editing that card stays
    // allowed.
    EXPECT_FALSE(cardButton("delete", self)->isEnabled());
    EXPECT_TRUE(cardButton("delete", irina.id())->isEnabled());
    EXPECT_TRUE(cardButton("delete", maria.id())->isEnabled());
    EXPECT_TRUE(cardButton("edit", self)->isEnabled());

    // A click on the card itself edits that employee.
    QTest::mouseClick(view.findChild<QWidget*>("employeeCard_" + QString::number(irina.id())), Qt::LeftButton);
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(field(*dialog(), "employeeNameField")->text(), "Ирина");
    // The dialog is closed with reject() so the page screenshot is taken without it.
    dialog()->reject();
    settle();
    window_->resize(1280, 600);
    settle();
    saveScreenshot(*window_, "employees_page_admin");
}

// In the 700×800 window the dialog scrolls: the wheel that passes over the role scrolls it and
// leaves the role and the focus where they were.
TEST_F(EmployeesViewTest, TheWheelOverTheRoleScrollsTheDialog) {
    startAndLogin();
    // The fake screen size stays in force for the scope of the test, so the dialog's size is
    // computed against it.
    const ScopedScreenSize screen({1400, 840});
    window_->resize(700, 800);
    settle();
    EmployeeDialog& dialog = openNew();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QComboBox* chosen = role(dialog);
    QScrollArea* body = nullptr;
    // Walks up from the role box to the nearest QScrollArea ancestor, the dialog's scrolling body.
    for (QWidget* w = chosen->parentWidget(); w != nullptr && body == nullptr; w = w->parentWidget()) {
        body = qobject_cast<QScrollArea*>(w);
    }
    ASSERT_NE(body, nullptr);
    // Scrolls to the top and then just far enough to show the role box, so the wheel events land
    // on it.
    body->verticalScrollBar()->setValue(0);
    body->ensureWidgetVisible(chosen, 0, 0);
    settle();
    const int start = body->verticalScrollBar()->value();
    // If the body could not scroll further, the wheel check below would prove nothing.
    ASSERT_LT(start, body->verticalScrollBar()->maximum()) << "the dialog scrolls on under the pointer";

    // Two turns over the combo box; the body must move while the role keeps its default value.
    turnWheel(chosen);
    turnWheel(chosen);
    EXPECT_GT(body->verticalScrollBar()->value(), start);
    EXPECT_EQ(chosen->currentText(), "Кассир");
    // The name field holds focus from when the dialog opened, and the wheel must not move it to
    // the combo box.
    EXPECT_TRUE(field(dialog, "employeeNameField")->hasFocus());
}

TEST_F(EmployeesViewTest, ANewEmployeeStartsWithSellAloneAndATwoDigitPinKeepsTheDialogOpen) {
    startAndLogin();
    EmployeeDialog& dialog = openNew();

    EXPECT_EQ(dialog.findChild<QLabel*>("employeeDialogTitle")->text(), "Новый сотрудник");
    EXPECT_EQ(dialog.findChild<QLabel*>("employeePinLabel")->text(), "PIN, 4–6 цифр");
    EXPECT_TRUE(field(dialog, "employeeNameField")->hasFocus());
    // New employees default to the cashier role.
    EXPECT_EQ(role(dialog)->currentText(), "Кассир");
    // A tile for every code, the base right ticked and fixed.
    for (const PermissionTitle& entry : PermissionTitles::all) {
        QCheckBox* box = tile(dialog, entry.code);
        ASSERT_NE(box, nullptr) << entry.code;
        EXPECT_EQ(box->text().toStdString(), entry.title);
    }
    // Only "sell" starts ticked, and its tile is disabled so it cannot be unticked.
    EXPECT_EQ(ticked(dialog), (Permissions{"sell"}));
    EXPECT_FALSE(tile(dialog, "sell")->isEnabled());
    saveScreenshot(dialog, "employee_dialog_new_cashier");

    type(dialog, "employeeNameField", "Ирина");
    // Letters are dropped and a seventh digit cut, as on the login screen.
    type(dialog, "employeePinField", "1a2");
    EXPECT_EQ(field(dialog, "employeePinField")->text(), "12");
    save(dialog);
    // A two-digit PIN is refused with a message inside the dialog, which stays open with the typed
    // name intact and nothing saved.
    EXPECT_EQ(messageIn(dialog), "PIN должен содержать 4–6 цифр");
    // this-> calls the fixture's dialog(), not the local reference with the same name, to confirm
    // it is the same dialog.
    ASSERT_EQ(this->dialog(), &dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field(dialog, "employeeNameField")->text(), "Ирина");
    EXPECT_EQ(admin().employees().size(), 1u);

    // A four-digit PIN that another employee already has is refused.
    type(dialog, "employeePinField", "9274");
    save(dialog);
    EXPECT_EQ(messageIn(dialog), "Такой PIN уже занят");
    EXPECT_TRUE(dialog.isVisible());

    // Two spaces count as no name. The PIN is valid this time, so the name check is what fails.
    type(dialog, "employeeNameField", "  ");
    type(dialog, "employeePinField", "1234567");
    // The seventh digit is dropped by the field itself, leaving six.
    EXPECT_EQ(field(dialog, "employeePinField")->text(), "123456");
    save(dialog);
    EXPECT_EQ(messageIn(dialog), "Введите имя");

    type(dialog, "employeeNameField", "Ирина");
    save(dialog);
    // On success the dialog closes and the new employee is second in the list, with only the base
    // right.
    EXPECT_EQ(this->dialog(), nullptr);
    ASSERT_EQ(admin().employees().size(), 2u);
    EXPECT_EQ(admin().employees()[1].permissions(), (Permissions{"sell"}));
    EXPECT_NE(page().findChild<QWidget*>("employeeCard_" + QString::number(admin().employees()[1].id())), nullptr);
}

TEST_F(EmployeesViewTest, CancelClosesWithoutSaving) {
    startAndLogin();
    EmployeeDialog& dialog = openNew();
    type(dialog, "employeeNameField", "Ирина");
    type(dialog, "employeePinField", "1111");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cancelEmployeeButton"), Qt::LeftButton);
    settle();
    // Cancel closes the dialog and the repository still holds only the seeded employee.
    EXPECT_EQ(this->dialog(), nullptr);
    EXPECT_EQ(repository().employees().listEmployees().size(), 1u);
}

TEST_F(EmployeesViewTest, ACashierGivenTheDiscountRightHoldsExactlyTheTickedRights) {
    startAndLogin();
    EmployeeDialog& dialog = openNew();
    type(dialog, "employeeNameField", "Ирина");
    type(dialog, "employeePinField", "1111");
    tile(dialog, "give_discount")->click();
    tile(dialog, "manage_customers")->click();
    // A second click unticks the tile again, so only the discount right is added to the base one.
    tile(dialog, "manage_customers")->click();
    save(dialog);
    ASSERT_EQ(this->dialog(), nullptr);

    const Employee irina = admin().employees()[1];
    EXPECT_EQ(irina.permissions(), (Permissions{"give_discount", "sell"}));
    // can() agrees with the stored set for a ticked code and for one ticked and then unticked.
    EXPECT_TRUE(irina.can(EmployeePermissions::giveDiscount));
    EXPECT_FALSE(irina.can(EmployeePermissions::manageCustomers));

    // Taken away again in the same way.
    EmployeeDialog& edit = openEdit(irina.id());
    EXPECT_EQ(ticked(edit), (Permissions{"give_discount", "sell"}));
    // Unticking and saving in the edit dialog removes the right from the stored record.
    tile(edit, "give_discount")->click();
    save(edit);
    EXPECT_FALSE(stored(irina.id()).can(EmployeePermissions::giveDiscount));
}

TEST_F(EmployeesViewTest, EditingWithAnEmptyPinKeepsItAndTheRoleSwitchKeepsTheTicks) {
    startAndLogin();
    const Employee irina = addEmployee("Ирина", "1111", {"sell", "returns"});
    EmployeeDialog& dialog = openEdit(irina.id());

    EXPECT_EQ(dialog.findChild<QLabel*>("employeeDialogTitle")->text(), "Изменить сотрудника");
    EXPECT_EQ(dialog.findChild<QLabel*>("employeePinLabel")->text(), "Новый PIN (оставьте пустым, чтобы не менять)");
    EXPECT_EQ(field(dialog, "employeeNameField")->text(), "Ирина");
    // The PIN field starts empty when editing; an empty field keeps the old PIN, as the login
    // check at the end confirms.
    EXPECT_EQ(field(dialog, "employeePinField")->text(), "");
    QWidget* tiles = dialog.findChild<QWidget*>("permissionTiles");
    QWidget* fullAccess = dialog.findChild<QWidget*>("fullAccess");
    EXPECT_TRUE(tiles->isVisible());
    EXPECT_FALSE(fullAccess->isVisible());

    tile(dialog, "view_reports")->click();
    // findData selects by item data, the role code, and not by the shown title.
    role(dialog)->setCurrentIndex(role(dialog)->findData("admin"));
    // Switching to administrator swaps the tiles for the full-access panel straight away, without
    // settle().
    EXPECT_FALSE(tiles->isVisible());
    EXPECT_TRUE(fullAccess->isVisible());
    settle();
    saveScreenshot(dialog, "employee_dialog_admin_role");
    role(dialog)->setCurrentIndex(role(dialog)->findData("cashier"));
    EXPECT_TRUE(tiles->isVisible());
    // Switching back shows the same ticks, including the one added before the switch.
    EXPECT_EQ(ticked(dialog), (Permissions{"returns", "sell", "view_reports"}));
    settle();
    saveScreenshot(dialog, "employee_dialog_edit_cashier");

    type(dialog, "employeeNameField", "Ирина Петровна");
    save(dialog);
    ASSERT_EQ(this->dialog(), nullptr);
    EXPECT_EQ(stored(irina.id()).name(), "Ирина Петровна");
    EXPECT_EQ(stored(irina.id()).permissions(), (Permissions{"returns", "sell", "view_reports"}));
    EXPECT_EQ(repository().employees().login("1111").id(), irina.id());
}

TEST_F(EmployeesViewTest, ADemotedAdministratorKeepsOnlyTheTickedRights) {
    startAndLogin();
    // An administrator stored with an empty permission set.
    const Employee maria = addEmployee("Мария", "2222", {}, "admin");
    EmployeeDialog& dialog = openEdit(maria.id());
    EXPECT_EQ(role(dialog)->currentText(), "Администратор");
    EXPECT_TRUE(dialog.findChild<QWidget*>("fullAccess")->isVisible());

    // Switched to cashier, the tiles show what she would keep: everything, until unticked.
    role(dialog)->setCurrentIndex(role(dialog)->findData("cashier"));
    // When switched to cashier, the tiles start with every code ticked.
    EXPECT_EQ(ticked(dialog).size(), EmployeePermissions::all.size());
    for (std::string_view code : EmployeePermissions::all) {
        // Leaves "sell" alone because its tile is fixed, and leaves "returns" ticked, so these two
        // are what remain.
        if (code != "sell" && code != "returns") tile(dialog, code)->click();
    }
    save(dialog);
    ASSERT_EQ(this->dialog(), nullptr);
    const Employee demoted = stored(maria.id());
    EXPECT_EQ(demoted.role(), "cashier");
    EXPECT_EQ(demoted.permissions(), (Permissions{"returns", "sell"}));
    EXPECT_FALSE(demoted.can(EmployeePermissions::manageEmployees));
    EXPECT_FALSE(demoted.can(EmployeePermissions::viewProfit));

    // Saved as administrator, she holds every code whatever was ticked before.
    EmployeeDialog& again = openEdit(maria.id());
    role(again)->setCurrentIndex(role(again)->findData("admin"));
    save(again);
    // Saving with the administrator role stores every code, whatever was ticked.
    EXPECT_EQ(stored(maria.id()).permissions().size(), EmployeePermissions::all.size());
}

TEST_F(EmployeesViewTest, TheLastAdministratorCannotBeDemoted) {
    startAndLogin();
    EmployeeDialog& dialog = openEdit(session().employee()->id());
    // The seeded administrator is the only one, so the demotion must be refused and the role left
    // as "admin".
    role(dialog)->setCurrentIndex(role(dialog)->findData("cashier"));
    save(dialog);
    EXPECT_EQ(messageIn(dialog), "Нельзя удалить или понизить последнего администратора");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stored(session().employee()->id()).role(), "admin");
}

TEST_F(EmployeesViewTest, DeletingAsksFirstAndAnOpenShiftIsRefused) {
    startAndLogin();
    const Employee irina = addEmployee("Ирина", "1111", {"sell"});
    const Employee oleg = addEmployee("Олег", "3333", {"sell"});
    // An open shift for one employee, set directly in the repository; it blocks that employee's
    // deletion.
    repository().shifts().openShift(irina.id());

    // "Отмена" changes nothing.
    QTest::mouseClick(cardButton("delete", oleg.id()), Qt::LeftButton);
    settle();
    auto* question = page().findChild<ConfirmDialog*>();
    ASSERT_NE(question, nullptr);
    // The question names the employee being deleted.
    EXPECT_EQ(question->findChild<QLabel*>("confirmContent")->text(), "Олег");
    saveScreenshot(*question, "employee_delete_question");
    QTest::mouseClick(question->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton);
    settle();
    // Cancel keeps all three employees.
    EXPECT_EQ(admin().employees().size(), 3u);

    confirmDelete(irina.id());
    // The refusal appears in the window's snack bar and the card remains.
    EXPECT_EQ(snackBarText(), "Сначала закройте смену сотрудника");
    EXPECT_NE(cardButton("delete", irina.id()), nullptr);

    confirmDelete(oleg.id());
    EXPECT_EQ(cardButton("delete", oleg.id()), nullptr);
    EXPECT_EQ(admin().employees().size(), 2u);
    // The message still shown is the earlier refusal, which proves the successful deletion added
    // none.
    EXPECT_EQ(snackBarText(), "Сначала закройте смену сотрудника") << "success adds no message of its own";
}

TEST_F(EmployeesViewTest, AManagerWhoIsNotAnAdministratorIsRefusedWhatHeMayNotGive) {
    start();
    // A cashier with the right to manage employees but without the discount right, logged in below
    // with his own PIN.
    const Employee oleg = addEmployee("Олег", "3333", {"sell", "returns", "manage_employees"});
    const Employee admin = repository().employees().listEmployees()[0];
    loginWithPin("3333");
    // His own delete button is disabled here too.
    EXPECT_FALSE(cardButton("delete", oleg.id())->isEnabled());
    saveScreenshot(*window_, "employees_page_manager");

    EmployeeDialog& dialog = openNew();
    type(dialog, "employeeNameField", "Пётр");
    type(dialog, "employeePinField", "5555");
    role(dialog)->setCurrentIndex(role(dialog)->findData("admin"));
    save(dialog);
    // A non-administrator cannot create an administrator; the dialog stays open.
    EXPECT_EQ(messageIn(dialog), "Назначить администратора может только администратор");
    EXPECT_TRUE(dialog.isVisible());

    role(dialog)->setCurrentIndex(role(dialog)->findData("cashier"));
    tile(dialog, "give_discount")->click();
    save(dialog);
    // Giving a right he does not hold himself is refused by name.
    EXPECT_EQ(messageIn(dialog), "Нельзя выдать право «Скидки на чек»: у вас его нет");
    // The message leaves the buttons free.
    const QRect bar = dialog.findChild<SnackBar*>("snackBar")->geometry();
    auto* saveButton = dialog.findChild<QPushButton*>("saveEmployeeButton");
    // mapTo gives the save button's rectangle in dialog coordinates, the same frame as the snack
    // bar's geometry.
    EXPECT_FALSE(bar.intersects(QRect(saveButton->mapTo(&dialog, QPoint(0, 0)), saveButton->size())));
    saveScreenshot(dialog, "employee_dialog_manager_refused");

    tile(dialog, "give_discount")->click();
    // The discount right is unticked and "returns", which he holds, is ticked, so the save
    // succeeds and a third employee exists.
    tile(dialog, "returns")->click();
    save(dialog);
    ASSERT_EQ(this->dialog(), nullptr);
    EXPECT_EQ(repository().employees().listEmployees().size(), 3u);

    // Making himself an administrator is refused as well, and so is any change to an administrator.
    EmployeeDialog& self = openEdit(oleg.id());
    role(self)->setCurrentIndex(role(self)->findData("admin"));
    save(self);
    EXPECT_EQ(messageIn(self), "Назначить администратора может только администратор");
    QTest::mouseClick(self.findChild<QPushButton*>("cancelEmployeeButton"), Qt::LeftButton);
    settle();

    // Editing the administrator's card is refused even for a name change.
    EmployeeDialog& adminCard = openEdit(admin.id());
    type(adminCard, "employeeNameField", "Бывший администратор");
    save(adminCard);
    EXPECT_EQ(messageIn(adminCard), "Карточку администратора может изменить только администратор");
    QTest::mouseClick(adminCard.findChild<QPushButton*>("cancelEmployeeButton"), Qt::LeftButton);
    settle();

    // Deleting the administrator is refused as well. The stored role and name show that none of
    // these refused attempts changed anything.
    confirmDelete(admin.id());
    EXPECT_EQ(snackBarText(), "Удалить администратора может только администратор");
    EXPECT_EQ(stored(oleg.id()).role(), "cashier");
    EXPECT_EQ(stored(admin.id()).name(), "Администратор");
}

}  // namespace
}  // namespace kavro::test
