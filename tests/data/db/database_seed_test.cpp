/*
 * Tests DatabaseSeed::run. It fills the settings table with default key-value pairs without
 * overwriting existing values, and creates one administrator when there are no employees. It also
 * replaces PINs still stored as clear digits with their hashes. When no active administrator has a
 * usable PIN, it gives one active employee the administrator role and a default PIN. The fixture
 * builds just the two tables the seed works on.
 */
#include "data/db/database_seed.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/security/pin_hasher.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

// The seed touches only `settings` and `employees`; the fixture has them in their final form.
class DatabaseSeedTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // The connection opens a file inside dir, so dir must be declared first; members are destroyed
    // in reverse order, so the connection closes before the directory goes.
    SqliteConnection db{dir.file("seed.db")};

    void SetUp() override {
        // The partial unique index forbids two active employees with the same PIN text, while
        // archived ones are exempt.
        db.exec(R"(
            CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL DEFAULT '');
            CREATE TABLE employees (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                name TEXT NOT NULL,
                pin TEXT NOT NULL,
                role TEXT NOT NULL DEFAULT 'cashier',
                permissions TEXT NOT NULL DEFAULT 'sell',
                archived INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL DEFAULT (datetime('now')));
            CREATE UNIQUE INDEX idx_employees_pin_unique ON employees(pin) WHERE archived = 0;)");
    }

    std::int64_t addEmployee(const std::string& name, const std::string& pin, const std::string& role, int archived = 0,
                             const std::string& permissions = "sell") {
        db.execute("INSERT INTO employees (name, pin, role, archived, permissions) VALUES (?, ?, ?, ?, ?)",
                   {name, pin, role, archived, permissions});
        return db.lastInsertRowid();
    }
    SqlRow employee(std::int64_t id) { return *db.queryOne("SELECT * FROM employees WHERE id = ?", {id}); }
    // count returns -1 when the result is not an integer, so a failed count can never pass for
    // zero.
    std::int64_t count(const std::string& sql) { return db.scalar(sql).toInt().value_or(-1); }
};

TEST_F(DatabaseSeedTest, NewDatabaseGetsTheDefaultsInOrderAndOneAdministrator) {
    DatabaseSeed::run(db);

    // Ordering by rowid checks insertion order: the defaults are written in the order
    // defaultSettings() lists them.
    const auto rows = db.query("SELECT key, value FROM settings ORDER BY rowid");
    const auto& defaults = DatabaseSeed::defaultSettings();
    ASSERT_EQ(rows.size(), 27u);
    ASSERT_EQ(defaults.size(), 27u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["key"].text(), defaults[i].first);
        EXPECT_EQ(rows[i]["value"].text(), defaults[i].second);
    }
    EXPECT_EQ(rows.front()["key"].text(), "shop_name");
    EXPECT_EQ(rows.front()["value"].text(), "Магазин");
    EXPECT_EQ(rows[5]["value"].text(), "Спасибо за покупку!");
    EXPECT_EQ(rows.back()["key"].text(), "label_show_code");
    // Written once by their migrations, never by the seed; program settings are never seeded.
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings WHERE key IN ('costing_method', 'customers_enabled', "
                    "'current_store_id', 'default_admin_pin', 'report_service_token')"),
              0);

    ASSERT_EQ(count("SELECT COUNT(*) FROM employees"), 1);
    const SqlRow admin = *db.queryOne("SELECT * FROM employees");
    EXPECT_EQ(admin["name"].text(), "Администратор");
    EXPECT_EQ(admin["role"].text(), "admin");
    EXPECT_EQ(admin["permissions"].text(), "sell");
    EXPECT_EQ(admin["archived"].toInt(), 0);
    // verify accepts only hash-form text, so this also shows that the administrator's PIN is
    // stored hashed.
    EXPECT_TRUE(PinHasher::verify("9274", admin["pin"].text()));
}

TEST_F(DatabaseSeedTest, ExistingSettingsKeepTheirValuesAndMissingOnesAreAdded) {
    DatabaseSeed::run(db);
    db.execute("UPDATE settings SET value = ? WHERE key = 'shop_name'", {"Ромашка"});
    // Deleting one key checks that a second run adds back exactly the missing key, with its
    // default value.
    db.exec("DELETE FROM settings WHERE key = 'report_email_times'");
    const std::string adminPin = db.scalar("SELECT pin FROM employees").text();

    DatabaseSeed::run(db);

    EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Ромашка");
    EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'report_email_times'").text(), "09:00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings"), 27);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), 1);
    EXPECT_EQ(db.scalar("SELECT pin FROM employees").text(), adminPin);  // a usable PIN is left alone
}

TEST_F(DatabaseSeedTest, ClearPinsOfAnOlderDatabaseAreReplacedByTheirHashes) {
    const auto admin = addEmployee("Анна", "4821", "admin");
    const auto cashier = addEmployee("Борис", "73910", "cashier");
    // Archived employees' clear PINs are hashed as well, not only active ones.
    const auto archived = addEmployee("Вера", "555555", "cashier", 1);
    const auto tooShort = addEmployee("Глеб", "12", "cashier");

    DatabaseSeed::run(db);

    EXPECT_TRUE(PinHasher::verify("4821", employee(admin)["pin"].text()));
    EXPECT_TRUE(PinHasher::verify("73910", employee(cashier)["pin"].text()));
    EXPECT_TRUE(PinHasher::verify("555555", employee(archived)["pin"].text()));
    EXPECT_EQ(employee(tooShort)["pin"].text(), "12");  // not a PIN: kept, and can never match
    for (const auto& row : db.query("SELECT pin FROM employees")) {
        EXPECT_FALSE(PinHasher::isClearPin(row["pin"].text())) << row["pin"].text();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), 4);  // no extra administrator
    EXPECT_EQ(employee(admin)["role"].text(), "admin");
}

TEST_F(DatabaseSeedTest, AnAdministratorCanAlwaysLogIn) {
    const std::string hashed = PinHasher::hash("1111");
    // A usable cashier is not enough: the takeover happens when no active administrator has a PIN
    // that can verify. Among unusable administrators the lowest id is chosen. With none active,
    // the first active employee by id becomes administrator, whatever its PIN was. When everyone
    // is archived, no row changes.
    const struct Case {
        const char* scenario;
        std::vector<std::tuple<const char*, std::string, const char*, int>> staff;  // name, pin, role, archived
        int expectedAdminIndex;  // employee that must log in as administrator with 9274; -1: none changed
    } cases[] = {
        {"only administrator has a two-digit PIN", {{"Касса", hashed, "cashier", 0}, {"Анна", "12", "admin", 0}}, 1},
        {"only administrator has an empty PIN", {{"Анна", "", "admin", 0}}, 0},
        {"the lowest id of several unusable administrators", {{"Анна", "x", "admin", 0}, {"Борис", "", "admin", 0}}, 0},
        {"administrators archived: first active employee takes over",
         {{"Анна", hashed, "admin", 1},
          {"Архив", "", "cashier", 1},
          {"Касса", "ab", "cashier", 0},
          {"Склад", "", "cashier", 0}},
         2},
        {"everybody archived", {{"Анна", "12", "admin", 1}, {"Касса", "", "cashier", 1}}, -1},
    };
    // Each scenario starts from an empty table. Employees get permissions "sell,stock" instead of
    // the default "sell", so any rewrite of permissions by the seed would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        db.exec("DELETE FROM employees");
        std::vector<std::int64_t> ids;
        std::vector<SqlRow> before;
        for (const auto& [name, pin, role, archived] : c.staff) {
            ids.push_back(addEmployee(name, pin, role, archived, "sell,stock"));
            before.push_back(employee(ids.back()));
        }

        DatabaseSeed::run(db);

        for (std::size_t i = 0; i < ids.size(); ++i) {
            const SqlRow now = employee(ids[i]);
            EXPECT_EQ(now["permissions"].text(), "sell,stock");
            // The chosen employee must end as admin with a hash of 9274. Every other row must keep
            // its role and PIN text exactly.
            if (static_cast<int>(i) == c.expectedAdminIndex) {
                EXPECT_EQ(now["role"].text(), "admin");
                EXPECT_TRUE(PinHasher::verify("9274", now["pin"].text()));
            } else {
                EXPECT_EQ(now["role"].text(), before[i]["role"].text()) << i;
                EXPECT_EQ(now["pin"].text(), before[i]["pin"].text()) << i;
            }
        }
    }
}

TEST_F(DatabaseSeedTest, StoredDefaultAdministratorPinIsUsedWhenItIsAPin) {
    // The setting under ProgramSettings::defaultAdminPinKey gives the new administrator's PIN only
    // when it is a clear PIN. Empty or non-digit text falls back to 9274.
    for (const auto& [stored, expected] :
         {std::pair{"482913", "482913"}, std::pair{"", "9274"}, std::pair{"12ab", "9274"}}) {
        SCOPED_TRACE(stored);
        // Employees are emptied each round so the seed creates the administrator again, and INSERT
        // OR REPLACE overwrites the setting left by the previous round.
        db.exec("DELETE FROM employees");
        db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                   {std::string(ProgramSettings::defaultAdminPinKey), stored});
        DatabaseSeed::run(db);
        EXPECT_TRUE(PinHasher::verify(expected, db.scalar("SELECT pin FROM employees").text()));
    }
}

}  // namespace
}  // namespace kavro
