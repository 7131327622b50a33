/*
 * Checks how permission codes are stored as a comma-separated text and read back, and how an
 * employee row becomes an Employee. Parsing keeps only known codes and encoding writes them
 * sorted, so the two round-trip. An administrator can do everything whatever codes are stored.
 * Anyone else can only use the stored codes, and a null role or null permissions read as a cashier
 * who may sell.
 */
#include "domain/models/employee.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "domain/models/employee_permissions.h"

namespace kavro {
namespace {

using Codes = std::set<std::string>;

// Parsing trims spaces around each code, drops unknown ones, matches case exactly and collapses
// duplicates. Only an empty or blank text defaults to selling. A lone comma or only unknown codes
// give no permissions at all.
TEST(EmployeePermissionsTest, ParseKeepsKnownCodesOnly) {
    const struct {
        const char* stored;
        Codes expected;
    } cases[] = {
        {"", {"sell"}},
        {"  \t ", {"sell"}},
        {"sell, cash ,foo", {"sell", "cash"}},
        {"foo", {}},
        {",", {}},
        {"cash,cash,returns", {"cash", "returns"}},
        {"Sell", {}},
        {"manage_customers,view_taxes", {"manage_customers", "view_taxes"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmployeePermissions::parse(c.stored), c.expected) << "stored: '" << c.stored << "'";
    }
}

// Encoding drops unknown codes and sorts the rest, so "sell, cash" is stored as "cash,sell". No
// known codes gives an empty text.
TEST(EmployeePermissionsTest, EncodeSortsKnownCodesWithoutBlanks) {
    EXPECT_EQ(EmployeePermissions::encode({"view_taxes", "cash", "foo"}), "cash,view_taxes");
    EXPECT_EQ(EmployeePermissions::encode({"sell", "cash"}), "cash,sell");
    EXPECT_EQ(EmployeePermissions::encode({"foo"}), "");
    EXPECT_EQ(EmployeePermissions::encode({}), "");
}

TEST(EmployeePermissionsTest, AllCodesSurviveEncodeAndParse) {
    const Codes every(EmployeePermissions::all.begin(), EmployeePermissions::all.end());
    // Turning the list into a set would hide a duplicate code, so the sizes must match.
    ASSERT_EQ(every.size(), EmployeePermissions::all.size()) << "a code is listed twice";
    const std::string stored = EmployeePermissions::encode(every);
    // The stored text has no spaces, so it round-trips through parse unchanged.
    EXPECT_EQ(stored.find(' '), std::string::npos);
    EXPECT_EQ(EmployeePermissions::parse(stored), every);
}

TEST(EmployeeTest, AdministratorCanEverythingWhateverIsStored) {
    const Employee admin =
        Employee::fromMap(SqlRow{{"id", 1}, {"name", "Администратор"}, {"role", "admin"}, {"permissions", "sell"}});
    EXPECT_TRUE(admin.isAdmin());
    for (const auto code : EmployeePermissions::all) EXPECT_TRUE(admin.can(code)) << code;
    EXPECT_TRUE(admin.can(EmployeePermissions::manageSettings));
}

TEST(EmployeeTest, CashierCanOnlyWhatIsStored) {
    const Employee cashier =
        Employee::fromMap(SqlRow{{"id", 2}, {"name", "Оля"}, {"role", "cashier"}, {"permissions", "returns,sell"}});
    EXPECT_FALSE(cashier.isAdmin());
    EXPECT_TRUE(cashier.can(EmployeePermissions::sell));
    EXPECT_TRUE(cashier.can(EmployeePermissions::returns));
    EXPECT_FALSE(cashier.can(EmployeePermissions::cash));
    EXPECT_FALSE(cashier.can(EmployeePermissions::manageSettings));
}

TEST(EmployeeTest, NullRoleAndPermissionsReadAsASellingCashier) {
    // Both columns are null, and the pin column is ignored here.
    const Employee e = Employee::fromMap(
        SqlRow{{"id", 3}, {"name", "Петя"}, {"role", nullptr}, {"permissions", nullptr}, {"pin", "hash"}});
    EXPECT_EQ(e.role(), "cashier");
    EXPECT_EQ(e.permissions(), Codes{"sell"});
    EXPECT_TRUE(e.can(EmployeePermissions::sell));
    EXPECT_FALSE(e.can(EmployeePermissions::returns));
}

TEST(EmployeeTest, RoleTitles) {
    const struct {
        const char* role;
        const char* title;
    } cases[] = {
        {"admin", "Администратор"}, {"cashier", "Кассир"}, {"manager", "Кассир"}, {"", "Кассир"}, {"Admin", "Кассир"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Employee::roleTitle(c.role), c.title) << c.role;
        // An unknown stored role is neither an administrator nor refused outright.
        const Employee e = Employee::fromMap(SqlRow{{"id", 1}, {"role", c.role}});
        EXPECT_EQ(e.roleTitle(), c.title) << c.role;
        EXPECT_EQ(e.isAdmin(), std::string(c.role) == "admin") << c.role;
    }
}

}  // namespace
}  // namespace kavro
