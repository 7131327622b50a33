/*
 * Exercises the employee part of the repository against a real database opened in a temporary
 * directory. It covers saving with its ordered refusals, PIN hashing and reuse, change and
 * permission audit rows, the last-administrator guard, archiving, list order, login with its
 * failure back-off, the two-step login and the default-PIN hint. Each test gets a fresh fixture
 * and drives the code through repo().employees(). It checks the returned Employee and also reads
 * the employees and audit_log rows directly with SQL. Refusals are compared by their
 * FormatException message text, so the expected strings must match the repository's wording
 * exactly.
 */
#include "data/repositories/employees/employees_repository.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/security/pin_hasher.h"
#include "core/time/app_clock.h"
#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/employees/pin_check.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/employee_permissions.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Codes = std::set<std::string>;

// A new database file: its only employee is the seeded administrator (id 1) with the default PIN.
class RepositoryEmployeesTest : public ::testing::Test {
protected:
    // The order is required: the repository and the default PIN lookup both need the database
    // opened on the line before them.
    void SetUp() override {
        database_ = DatabaseService::open(dir_.path().string());
        repo_ = std::make_unique<KavroRepository>(*database_);
        adminPin = ProgramSettings::defaultAdminPin(db());
    }

    SqliteConnection& db() { return database_->db(); }
    KavroRepository& repo() { return *repo_; }

    // Reads a single-value query as an integer. Tests take COUNT(*) before and after an action to
    // show that a refused action wrote no rows.
    std::int64_t count(const std::string& sql, const std::vector<SqlValue>& params = {}) {
        return db().scalar(sql, params).integer();
    }
    // Dereferences the result unchecked, so it may only be called with ids that are known to
    // exist.
    SqlRow row(std::int64_t id) { return *db().queryOne("SELECT * FROM employees WHERE id = ?", {id}); }
    // Rows come back in insertion order, so back() is the newest entry for that action.
    std::vector<SqlRow> auditRows(const std::string& action) {
        return db().query("SELECT * FROM audit_log WHERE action = ? ORDER BY id", {action});
    }

    // Saves as a new employee (no id) with the cashier role, so it goes through every check
    // saveEmployee makes and writes its audit row like any other save.
    Employee cashier(const std::string& name, const std::string& pin, const Codes& codes = {"sell"}) {
        return repo().employees().saveEmployee(std::nullopt, name, codes, pin, "cashier");
    }
    // Written past the repository, so tests can set up states saving would refuse.
    std::int64_t insertEmployee(const std::string& name, const std::string& pin, const std::string& role,
                                int archived = 0) {
        // The PIN is hashed so that login can verify it. The repository's name, PIN-format,
        // uniqueness and last-administrator checks are all bypassed, and archived = 1 creates an
        // already archived row.
        db().execute("INSERT INTO employees (name, pin, role, archived) VALUES (?, ?, ?, ?)",
                     {name, PinHasher::hash(pin), role, archived});
        return db().lastInsertRowid();
    }
    // Only employee_id is set. The archiving test treats a shift with no closed_at as still open.
    void openShiftFor(std::int64_t employeeId) {
        db().execute("INSERT INTO shifts (employee_id) VALUES (?)", {employeeId});
    }

    // Returns the FormatException message, or "(accepted)" when nothing is thrown. Any other
    // exception type, such as SqliteError, passes through to the test.
    template <typename F>
    std::string refusal(F&& action) {
        try {
            action();
        } catch (const FormatException& e) {
            return e.what();
        }
        return "(accepted)";
    }

    std::string adminPin;

private:
    // home_ is declared before homeEnv_ because members are initialised in declaration order, so
    // its directory must exist before HOME is pointed at it.
    test::TempDir home_;
    test::ScopedEnv homeEnv_{"HOME", home_.path().c_str()};  // no older installation to take over
    test::TempDir dir_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
};

// kPinFormat is the expected refusal for every missing, blank, too short, too long or non-digit
// PIN. kLastAdmin covers both archiving and demoting.
constexpr const char* kPinFormat = "PIN должен содержать 4–6 цифр";
constexpr const char* kLastAdmin = "Нельзя удалить или понизить последнего администратора";

// Each case is tried on its own, and the order of checks shows in cases that break two rules. An
// empty name with PIN "12" reports the name. A missing PIN is refused only for a new employee, so
// unknown id 999 with no PIN reports not found. Id 1 with no PIN passes the PIN check and then
// hits the demotion guard.
TEST_F(RepositoryEmployeesTest, SaveRefusalsComeInOrderAndWriteNothing) {
    const std::int64_t anna = cashier("Анна", "1111").id();
    const std::int64_t employeesBefore = count("SELECT COUNT(*) FROM employees");
    const std::int64_t auditBefore = count("SELECT COUNT(*) FROM audit_log");
    const std::string annaHash = row(anna)["pin"].text();

    const struct {
        // nullopt means a new employee; pin nullopt means no PIN was given.
        std::optional<std::int64_t> id;
        const char* name;
        std::optional<std::string> pin;
        std::string expected;
    } cases[] = {
        {std::nullopt, "   ", "2222", "Введите имя"},
        {std::nullopt, "", "12", "Введите имя"},
        {std::nullopt, "Борис", std::nullopt, kPinFormat},
        {std::nullopt, "Борис", "", kPinFormat},
        {std::nullopt, "Борис", "  ", kPinFormat},
        {std::nullopt, "Борис", "123", kPinFormat},
        {std::nullopt, "Борис", "1234567", kPinFormat},
        {std::nullopt, "Борис", "12a4", kPinFormat},
        {std::nullopt, "Борис", "12 34", kPinFormat},
        {std::nullopt, "Борис", "１２３４", kPinFormat},  // full-width digits
        {anna, "Анна", "12", kPinFormat},
        {std::nullopt, "Борис", "1111", "Такой PIN уже занят"},
        {anna, "Анна", adminPin, "Такой PIN уже занят"},
        {999, "Никто", "5555", "Сотрудник не найден"},
        {999, "Никто", std::nullopt, "Сотрудник не найден"},
        {1, "Администратор", std::nullopt, kLastAdmin},  // demoted below by the "cashier" role
    };
    // Every case passes the role "cashier" and the codes {"sell"}. For id 1, the seeded
    // administrator, that is the demotion.
    for (const auto& c : cases) {
        EXPECT_EQ(refusal([&] { repo().employees().saveEmployee(c.id, c.name, {"sell"}, c.pin, "cashier"); }),
                  c.expected)
            << "name '" << c.name << "', pin '" << c.pin.value_or("(none)") << "'";
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), employeesBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), auditBefore);
    // Anna's hash is unchanged, so even her refused "12" and the taken-PIN attempt rewrote
    // nothing.
    EXPECT_EQ(row(anna)["pin"].text(), annaHash);
    EXPECT_EQ(row(1)["role"].text(), "admin");
}

TEST_F(RepositoryEmployeesTest, NewEmployeeIsStoredWithHashedPinRoleAndKnownCodes) {
    // Both the name and the PIN carry blanks, the role "manager" is not accepted as given, and
    // "fly" is not a known code.
    const Employee saved =
        repo().employees().saveEmployee(std::nullopt, "  Вера  ", {"sell", "cash", "fly"}, " 4321 ", "manager");
    EXPECT_EQ(saved.name(), "Вера");
    EXPECT_EQ(saved.role(), "cashier");
    // The result is a sorted set: {"sell", "cash", "fly"} becomes {"cash", "sell"} once the
    // unknown code is dropped.
    EXPECT_EQ(saved.permissions(), (Codes{"cash", "sell"}));

    const SqlRow stored = row(saved.id());
    EXPECT_EQ(stored["permissions"].text(), "cash,sell");
    EXPECT_NE(stored["pin"].text().find("$argon2id$"), std::string::npos);
    // Verifying the trimmed "4321" shows the blanks were stripped before hashing.
    EXPECT_TRUE(PinHasher::verify("4321", stored["pin"].text()));

    const auto changed = auditRows("employee.changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["entity"].text(), "employee");
    EXPECT_EQ(changed[0]["entity_id"].integer(), saved.id());
    // A new employee has an empty old_value; new_value is "name, role".
    EXPECT_EQ(changed[0]["old_value"].text(), "");
    EXPECT_EQ(changed[0]["new_value"].text(), "Вера, cashier");
    EXPECT_TRUE(auditRows("employee.permissions").empty());
    // Neither the PIN nor its hash reaches the audit log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE new_value LIKE '%4321%' OR old_value LIKE '%4321%' "
                    "OR new_value LIKE '%argon%' OR old_value LIKE '%argon%'"),
              0);
}

TEST_F(RepositoryEmployeesTest, AdministratorIsStoredWithEveryCode) {
    const Employee saved = repo().employees().saveEmployee(std::nullopt, "Глеб", {"sell"}, "2468", "admin");
    // Although only "sell" was requested, the administrator ends up with every code in
    // EmployeePermissions::all, stored in its encoded form.
    const Codes every(EmployeePermissions::all.begin(), EmployeePermissions::all.end());
    EXPECT_TRUE(saved.isAdmin());
    EXPECT_EQ(saved.permissions(), every);
    EXPECT_EQ(row(saved.id())["permissions"].text(), EmployeePermissions::encode(every));
    EXPECT_EQ(auditRows("employee.changed").back()["new_value"].text(), "Глеб, admin");
}

TEST_F(RepositoryEmployeesTest, ChangingKeepsReplacesOrReusesThePin) {
    const std::int64_t anna = cashier("Анна", "1111").id();
    const std::string hash = row(anna)["pin"].text();

    // Both an absent PIN and an all-blank one keep the exact stored hash, so the whole string can
    // be compared.
    for (const std::optional<std::string>& keep : {std::optional<std::string>(), std::optional<std::string>(" ")}) {
        repo().employees().saveEmployee(anna, "Анна", {"sell"}, keep, "cashier");
        EXPECT_EQ(row(anna)["pin"].text(), hash);
    }

    // Its own present PIN is not taken by itself.
    repo().employees().saveEmployee(anna, "Анна", {"sell"}, "1111", "cashier");
    // Saving the same PIN again may produce a new hash, so it is checked with verify rather than
    // compared.
    EXPECT_TRUE(PinHasher::verify("1111", row(anna)["pin"].text()));

    repo().employees().saveEmployee(anna, "Анна", {"sell"}, "654321", "cashier");
    EXPECT_TRUE(PinHasher::verify("654321", row(anna)["pin"].text()));
    EXPECT_FALSE(PinHasher::verify("1111", row(anna)["pin"].text()));

    // Once its holder is archived, a PIN is free again.
    repo().employees().archiveEmployee(anna);
    // Boris may now use 654321, so PIN uniqueness is checked only among active employees.
    EXPECT_NO_THROW(cashier("Борис", "654321"));
}

TEST_F(RepositoryEmployeesTest, PermissionRowOnlyWhenTheStoredListChanges) {
    const std::int64_t anna = cashier("Анна", "1111", {"sell"}).id();

    // The name changes and an unknown code is added. The stored list stays "sell", so the second
    // employee.changed row (after creation) appears, but no permissions row does.
    repo().employees().saveEmployee(anna, "Анна Петровна", {"sell", "unknown"}, std::nullopt, "cashier");
    EXPECT_EQ(auditRows("employee.changed").size(), 2u);
    EXPECT_TRUE(auditRows("employee.permissions").empty());

    repo().employees().saveEmployee(anna, "Анна Петровна", {"returns", "sell"}, std::nullopt, "cashier");
    const auto permissions = auditRows("employee.permissions");
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_EQ(permissions[0]["entity_id"].integer(), anna);
    EXPECT_EQ(permissions[0]["old_value"].text(), "sell");
    EXPECT_EQ(permissions[0]["new_value"].text(), "returns,sell");
    // The reason column holds the employee's name as it was at save time.
    EXPECT_EQ(permissions[0]["reason"].text(), "Анна Петровна");
}

TEST_F(RepositoryEmployeesTest, EmployeeRowAndAuditRowsAreKeptOrLostTogether) {
    const std::int64_t anna = cashier("Анна", "1111").id();
    const std::int64_t employeesBefore = count("SELECT COUNT(*) FROM employees");
    // The TEMP trigger aborts every insert into audit_log, so writing the audit row fails in the
    // middle of a save.
    db().exec("CREATE TEMP TRIGGER audit_down BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit down'); END");

    // The failure arrives as SqliteError rather than FormatException. No employee row is left
    // behind, so the insert and its audit row are committed or rolled back together.
    EXPECT_THROW(cashier("Борис", "2222"), SqliteError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), employeesBefore);

    EXPECT_THROW(repo().employees().saveEmployee(anna, "Анна Петровна", {"cash"}, "3333", "cashier"), SqliteError);
    const SqlRow stored = row(anna);
    EXPECT_EQ(stored["name"].text(), "Анна");
    EXPECT_EQ(stored["permissions"].text(), "sell");
    EXPECT_TRUE(PinHasher::verify("1111", stored["pin"].text()));
    // autocommit being on shows the failed save left no transaction open.
    EXPECT_TRUE(db().autocommit());
}

TEST_F(RepositoryEmployeesTest, LastActiveAdministratorCannotBeDemotedOrArchived) {
    // At this point the seeded id 1 is the only administrator.
    EXPECT_EQ(refusal([&] { repo().employees().archiveEmployee(1); }), kLastAdmin);
    EXPECT_EQ(row(1)["archived"].integer(), 0);

    // An archived administrator is no other administrator.
    insertEmployee("Бывший", "8888", "admin", 1);
    // The only other administrator is archived, so demoting id 1 is still refused.
    EXPECT_EQ(refusal([&] { repo().employees().saveEmployee(1, "Администратор", {}, std::nullopt, "cashier"); }),
              kLastAdmin);

    // An active second administrator allows id 1 to be demoted. After that Глеб is the last one,
    // and both archiving and demoting him are refused.
    const std::int64_t second = repo().employees().saveEmployee(std::nullopt, "Глеб", {}, "2468", "admin").id();
    const Employee demoted = repo().employees().saveEmployee(1, "Администратор", {"sell"}, std::nullopt, "cashier");
    EXPECT_EQ(demoted.role(), "cashier");
    EXPECT_EQ(refusal([&] { repo().employees().archiveEmployee(second); }), kLastAdmin);
    EXPECT_EQ(refusal([&] { repo().employees().saveEmployee(second, "Глеб", {}, std::nullopt, "cashier"); }),
              kLastAdmin);
}

TEST_F(RepositoryEmployeesTest, ArchivingWaitsForTheShiftToClose) {
    const std::int64_t anna = cashier("Анна", "1111").id();
    openShiftFor(anna);
    EXPECT_EQ(refusal([&] { repo().employees().archiveEmployee(anna); }), "Сначала закройте смену сотрудника");
    EXPECT_EQ(row(anna)["archived"].integer(), 0);

    // Setting closed_at closes the shift, and archiving is then allowed.
    db().execute("UPDATE shifts SET closed_at = datetime('now') WHERE employee_id = ?", {anna});
    repo().employees().archiveEmployee(anna);
    EXPECT_EQ(row(anna)["archived"].integer(), 1);

    const auto archived = auditRows("employee.changed").back();
    EXPECT_EQ(archived["entity_id"].integer(), anna);
    // The archive audit row records the name as old_value and the archived marker as new_value.
    EXPECT_EQ(archived["old_value"].text(), "Анна");
    EXPECT_EQ(archived["new_value"].text(), "в архиве");

    EXPECT_EQ(refusal([&] { repo().employees().archiveEmployee(999); }), "Сотрудник не найден");
}

TEST_F(RepositoryEmployeesTest, FindingAnEmployeeIncludesArchivedOnes) {
    const std::int64_t gleb = insertEmployee("Глеб", "2222", "cashier", 1);
    // findEmployee returns rows inserted as archived.
    ASSERT_TRUE(repo().employees().findEmployee(gleb).has_value());
    EXPECT_EQ(repo().employees().findEmployee(gleb)->name(), "Глеб");
    EXPECT_FALSE(repo().employees().findEmployee(999).has_value());
}

// The archived row is left out. The lowercase "борис" sorts between "Анна" and "Вера", so letter
// case is ignored.
TEST_F(RepositoryEmployeesTest, ListHasActiveEmployeesAdministratorsFirstThenByNameIgnoringCase) {
    cashier("Вера", "1111");
    cashier("борис", "2222");
    cashier("Анна", "3333");
    insertEmployee("Архивный", "4444", "cashier", 1);

    std::vector<std::string> names;
    for (const Employee& e : repo().employees().listEmployees()) names.push_back(e.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Администратор", "Анна", "борис", "Вера"}));
}

TEST_F(RepositoryEmployeesTest, ListFollowsTheRussianAlphabetWithYoAmongYe) {
    // Each name doubles as its PIN, which works only because insertEmployee skips the PIN-format
    // check.
    for (const char* name : {"Яков", "мария", "Ёлкин", "Егор", "Mike"}) insertEmployee(name, name, "cashier");

    std::vector<std::string> names;
    for (const Employee& e : repo().employees().listEmployees()) names.push_back(e.name());
    // Ё sorts between Е and later letters rather than after Я, and a Latin name comes after every
    // Cyrillic one.
    EXPECT_EQ(names, (std::vector<std::string>{"Администратор", "Егор", "Ёлкин", "мария", "Яков", "Mike"}));
}

TEST_F(RepositoryEmployeesTest, ANameIsBoundedToAThousandCharacters) {
    const std::int64_t before = count("SELECT COUNT(*) FROM employees");
    // 1001 characters are refused and nothing is written, while exactly 1000 are accepted. 'x' is
    // a single byte, so size() counts characters.
    EXPECT_EQ(refusal([&] { cashier(std::string(1001, 'x'), "4321"); }), "Поле «Имя» длиннее 1000 символов");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), before);
    EXPECT_EQ(cashier(std::string(1000, 'x'), "4321").name().size(), 1000u);
}

TEST_F(RepositoryEmployeesTest, APinSavedWithBlanksRoundItLogsInAsTyped) {
    const Employee vera = cashier("Вера", " 4321 ");
    // Blanks around the typed PIN are dropped at login as well. A space inside the PIN, as in "43
    // 21", is not.
    for (const std::string typed : {" 4321 ", "4321\t", "4321"}) {
        EXPECT_EQ(repo().employees().login(typed).id(), vera.id()) << typed;
    }
    EXPECT_EQ(refusal([&] { repo().employees().login("43 21"); }), "Неверный PIN");
}

TEST_F(RepositoryEmployeesTest, LoginMakesTheEmployeeTheActor) {
    const Employee anna = cashier("Анна", "1111", {"sell", "cash"});

    const Employee in = repo().employees().login("1111");
    EXPECT_EQ(in.id(), anna.id());
    EXPECT_EQ(in.name(), "Анна");
    EXPECT_EQ(in.permissions(), (Codes{"cash", "sell"}));
    EXPECT_EQ(repo().audit().actorId(), anna.id());

    const auto logins = auditRows("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["entity"].text(), "employee");
    EXPECT_EQ(logins[0]["entity_id"].integer(), anna.id());
    // The login row names its own employee both as entity and as actor.
    EXPECT_EQ(logins[0]["employee_id"].integer(), anna.id());
    EXPECT_EQ(logins[0]["employee_name"].text(), "Анна");

    // A failed login leaves the actor in place; a second login replaces it without a logout.
    for (const std::string wrong : {"0000", "", "11111", "111"}) {
        EXPECT_EQ(refusal([&] { repo().employees().login(wrong); }), "Неверный PIN") << wrong;
    }
    EXPECT_EQ(repo().audit().actorId(), anna.id());
    EXPECT_EQ(repo().employees().login(adminPin).id(), 1);
    EXPECT_EQ(repo().audit().actorName(), "Администратор");

    // After clearActor, later audit rows carry a null employee_id and an empty employee_name.
    repo().employees().clearActor();
    cashier("Борис", "2222");
    const auto afterLogout = auditRows("employee.changed").back();
    EXPECT_TRUE(afterLogout["employee_id"].isNull());
    EXPECT_EQ(afterLogout["employee_name"].text(), "");
}

TEST_F(RepositoryEmployeesTest, RepeatedFailedLoginsWaitLongerEachTimeWithoutCheckingThePin) {
    // A fixed starting instant. FixedNow makes the clock return the current value of now, so the
    // test moves time by changing it.
    Instant now = 1'773'133'200;
    AppClock::FixedNow clock([&] { return now; });
    const auto login = [&](const std::string& pin) { return refusal([&] { repo().employees().login(pin); }); };

    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("0000"), "Неверный PIN") << "attempt " << i + 1;
    // While it waits even the right PIN is refused unchecked, and no one logs in.
    EXPECT_EQ(login(adminPin), "Подождите 1 с");
    EXPECT_TRUE(auditRows("login").empty());

    // Each failure after the fifth doubles the wait, up to 30 seconds.
    for (const Instant wait : {1, 2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(login("0000"), "Подождите " + std::to_string(wait) + " с");
        now += wait - 1;
        EXPECT_EQ(login("0000"), "Подождите 1 с");
        now += 1;
        EXPECT_EQ(login("0000"), "Неверный PIN");
    }
    EXPECT_EQ(login(adminPin), "Подождите 30 с");
    now += 30;
    EXPECT_EQ(repo().employees().login(adminPin).id(), 1);

    // A success starts afresh: five more attempts before the next wait.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("0000"), "Неверный PIN") << "attempt " << i + 1;
    EXPECT_EQ(login("0000"), "Подождите 1 с");
    // A clock put back does not stretch the wait.
    now -= 3600;
    EXPECT_EQ(login("0000"), "Подождите 1 с");
    now += 1;
    EXPECT_EQ(login("0000"), "Неверный PIN");
}

TEST_F(RepositoryEmployeesTest, LoginIgnoresArchivedEmployeesAndPrefersTheLowestId) {
    repo().employees().archiveEmployee(cashier("Анна", "1111").id());
    EXPECT_EQ(refusal([&] { repo().employees().login("1111"); }), "Неверный PIN");
    // No actor is set, because the fresh fixture has no earlier login.
    EXPECT_FALSE(repo().audit().actorId().has_value());

    // Two active employees whose hashes both verify (left by an older database).
    const std::int64_t first = insertEmployee("Первый", "7777", "cashier");
    insertEmployee("Второй", "7777", "cashier");
    // Both hashes verify, and the lower id wins.
    EXPECT_EQ(repo().employees().login("7777").id(), first);

    // A value not in hash form never matches, even when it looks like the PIN.
    db().execute("INSERT INTO employees (name, pin) VALUES ('Старый', '12')");
    EXPECT_EQ(refusal([&] { repo().employees().login("12"); }), "Неверный PIN");
}

TEST_F(RepositoryEmployeesTest, ALoginInPartsTakesOnlyTheEmployeeItCheckedAndStillActive) {
    // What may happen to the employee while the PIN is checked on another thread.
    struct Case {
        const char* meanwhile;
        const char* pin;
        std::function<void(std::int64_t id)> change;
        bool loggedIn;
    };
    const std::vector<Case> cases = {
        {"nothing", "1234", [](std::int64_t) {}, true},
        {"archived", "2345", [&](std::int64_t id) { repo().employees().archiveEmployee(id); }, false},
        {"PIN changed", "3456",
         [&](std::int64_t id) { repo().employees().saveEmployee(id, "Анна", {"sell"}, "5678", "cashier"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        // Each case creates a new Anna with a distinct PIN, since earlier Annas stay active and
        // would make the PIN taken.
        const Employee anna = cashier("Анна", c.pin);
        // Clears any actor left over from the previous case's login, so the actor checks reflect
        // only this case.
        repo().employees().clearActor();
        const std::size_t logins = auditRows("login").size();
        const PinCheck check = repo().employees().beginLogin(c.pin);
        const std::optional<std::int64_t> match = check.matchingEmployee();
        ASSERT_EQ(match, anna.id());
        // The change is applied between beginLogin and finishLogin, in place of another thread
        // acting while the PIN is checked.
        c.change(anna.id());

        if (c.loggedIn) {
            EXPECT_EQ(repo().employees().finishLogin(check, match).id(), anna.id());
            EXPECT_EQ(repo().audit().actorId(), anna.id());
            EXPECT_EQ(auditRows("login").size(), logins + 1);
        } else {
            // finishLogin refuses with the same wrong-PIN message, sets no actor and writes no
            // login row.
            EXPECT_EQ(refusal([&] { repo().employees().finishLogin(check, match); }), "Неверный PIN");
            EXPECT_FALSE(repo().audit().actorId().has_value());
            EXPECT_EQ(auditRows("login").size(), logins);
        }
    }
}

TEST_F(RepositoryEmployeesTest, DefaultPinHintOnlyWhileAnActiveAdministratorStillHasIt) {
    EXPECT_EQ(repo().employees().defaultAdminPinHint(), adminPin);

    // Once the administrator has a new PIN, the hint is gone. A cashier holding the default PIN
    // and an archived administrator holding it do not bring it back.
    repo().employees().saveEmployee(1, "Администратор", {}, "8642", "admin");
    EXPECT_EQ(repo().employees().defaultAdminPinHint(), std::nullopt);

    // A cashier holding the default PIN gives no administrator access.
    cashier("Анна", adminPin);
    EXPECT_EQ(repo().employees().defaultAdminPinHint(), std::nullopt);

    insertEmployee("Бывший", adminPin, "admin", 1);
    EXPECT_EQ(repo().employees().defaultAdminPinHint(), std::nullopt);
}

}  // namespace
}  // namespace kavro
