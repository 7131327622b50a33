/*
 * Checks the migration to version 10, which adds organizations, stores, warehouses, cash registers
 * and employee-store links. The first organization, store, warehouse and register are seeded from
 * the shop settings. Every existing row of eight tables is attached to them through appended
 * columns that default to 1. The seeding is skipped when an organization already exists. SetUp
 * opens a version-9 database; each test adds its rows, migrates to 10 and reads the result.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

class M010StoresAndWarehousesTest : public LateMigrationTest {
protected:
    void SetUp() override { openAt(9); }
};

// One settings scenario: the label names it in failure traces, settings are inserted before
// migrating, and the four strings are the organization fields expected afterwards.
struct ShopSettingsCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string name;
    std::string fullName;
    std::string inn;
    std::string address;
};

TEST_F(M010StoresAndWarehousesTest, CreatesTheFirstOrganisationStoreWarehouseAndRegisterFromTheSettings) {
    // The name falls back to a fixed default whenever shop_name is missing, even with legal_name
    // set; legal_name, inn and address go to full_name, inn and address as given.
    const std::vector<ShopSettingsCase> cases = {
        {"all settings",
         {{"shop_name", "Лавка у дома"},
          {"legal_name", "ИП Петров П. П."},
          {"inn", "500100732259"},
          {"address", "г. Тула, ул. Мира, 1"}},
         "Лавка у дома",
         "ИП Петров П. П.",
         "500100732259",
         "г. Тула, ул. Мира, 1"},
        {"shop name only", {{"shop_name", "Лавка у дома"}}, "Лавка у дома", "", "", ""},
        {"no settings", {}, "Магазин", "", "", ""},
        {"legal name without shop name", {{"legal_name", "ООО «Ромашка»"}}, "Магазин", "ООО «Ромашка»", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each pass calls openAt(9) again and then expects exactly one organization, so it relies
        // on a database without the previous pass's rows.
        openAt(9);
        for (const auto& [key, value] : c.settings) {
            db().execute("INSERT INTO settings (key, value) VALUES (?, ?)", {key, value});
        }

        migrateTo(10);

        const auto organizations = rows("SELECT * FROM organizations");
        ASSERT_EQ(organizations.size(), 1u);
        const SqlRow& o = organizations[0];
        EXPECT_EQ(o["id"].toInt(), 1);
        EXPECT_EQ(o["name"].text(), c.name);
        EXPECT_EQ(o["full_name"].text(), c.fullName);
        EXPECT_EQ(o["inn"].text(), c.inn);
        EXPECT_EQ(o["address"].text(), c.address);
        // These four fields have no setting behind them; they are joined so one check shows all of
        // them are empty.
        EXPECT_EQ(o["kpp"].text() + o["ogrn"].text() + o["phone"].text() + o["tax_regime"].text(), "");
        // form is ip in every case, the last case's legal name included.
        EXPECT_EQ(o["form"].text(), "ip");
        EXPECT_EQ(o["archived"].toInt(), 0);

        const auto stores = rows("SELECT * FROM stores");
        ASSERT_EQ(stores.size(), 1u);
        EXPECT_EQ(stores[0]["id"].toInt(), 1);
        EXPECT_EQ(stores[0]["organization_id"].toInt(), 1);
        // The store takes the organization's name, but its address stays empty even when the
        // address setting is given.
        EXPECT_EQ(stores[0]["name"].text(), c.name);
        EXPECT_EQ(stores[0]["address"].text(), "");
        EXPECT_EQ(stores[0]["archived"].toInt(), 0);

        const auto warehouses = rows("SELECT * FROM warehouses");
        ASSERT_EQ(warehouses.size(), 1u);
        EXPECT_EQ(warehouses[0]["id"].toInt(), 1);
        EXPECT_EQ(warehouses[0]["store_id"].toInt(), 1);
        EXPECT_EQ(warehouses[0]["name"].text(), "Основной склад");
        EXPECT_EQ(warehouses[0]["is_default"].toInt(), 1);
        EXPECT_EQ(warehouses[0]["archived"].toInt(), 0);

        const auto registers = rows("SELECT * FROM cash_registers");
        ASSERT_EQ(registers.size(), 1u);
        EXPECT_EQ(registers[0]["id"].toInt(), 1);
        EXPECT_EQ(registers[0]["store_id"].toInt(), 1);
        EXPECT_EQ(registers[0]["name"].text(), "Касса 1");
        EXPECT_EQ(registers[0]["kkt_serial"].text(), "");
        EXPECT_EQ(registers[0]["archived"].toInt(), 0);

        // The migration links no employee to the store.
        EXPECT_EQ(count("SELECT COUNT(*) FROM employee_stores"), 0);
    }
}

TEST_F(M010StoresAndWarehousesTest, EveryExistingRowBelongsToTheFirstOrganisationStoreWarehouseAndRegister) {
    // Each of the eight tables checked below gets at least one row, so their checks cannot pass on
    // an empty table.
    db().exec(
        "INSERT INTO employees (id, name, pin, role) VALUES (1, 'Анна', 'x', 'cashier');"
        "INSERT INTO products (id, name, stock) VALUES (1, 'Сыр', 2), (2, 'Масло', 0);"
        "INSERT INTO shifts (id, employee_id) VALUES (1, 1);"
        "INSERT INTO sales (id, total_minor, employee_id, shift_id) VALUES (1, 10000, 1, 1), (2, 500, 1, 1);"
        "INSERT INTO documents (id, type) VALUES (1, 'receipt');"
        "INSERT INTO stock_movements (product_id, type, qty) VALUES (1, 'receipt', 2), (1, 'sale', -1);"
        "INSERT INTO stock_batches (product_id, qty, qty_left) VALUES (1, 2, 1);"
        "INSERT INTO cash_movements (type, amount_minor) VALUES ('sale', 10000);"
        "INSERT INTO expenses (category_id, amount_minor) VALUES (1, 300000);");

    migrateTo(10);

    // Each table with the columns appended to it, in the order expected at its end.
    const std::vector<std::pair<std::string, std::vector<std::string>>> attached = {
        {"products", {"organization_id"}},
        {"sales", {"store_id", "cash_register_id"}},
        {"documents", {"store_id", "warehouse_id"}},
        {"stock_movements", {"warehouse_id"}},
        {"stock_batches", {"warehouse_id"}},
        {"cash_movements", {"store_id"}},
        {"shifts", {"store_id", "cash_register_id"}},
        {"expenses", {"store_id"}},
    };
    for (const auto& [table, columns] : attached) {
        SCOPED_TRACE(table);
        const auto order = columnsInOrder(table);
        ASSERT_GE(order.size(), columns.size());
        EXPECT_GT(count("SELECT COUNT(*) FROM " + table), 0);
        // The last columns.size() names of the column order must equal the list; the cast turns
        // the size into a signed iterator offset.
        EXPECT_EQ(std::vector<std::string>(order.end() - static_cast<long>(columns.size()), order.end()), columns);
        for (const auto& column : columns) {
            // IS NOT 1 also counts NULLs, which != would skip.
            EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE " + column + " IS NOT 1"), 0) << column;
        }
    }
    for (const char* index : {"idx_sales_store", "idx_documents_warehouse", "idx_stock_movements_warehouse"}) {
        EXPECT_TRUE(indexExists(index)) << index;
    }
    // Rows made later without naming a store still land in store 1.
    db().exec("INSERT INTO sales (total_minor) VALUES (700)");
    // count reads the store_id itself here, so 1 means the column default filled it.
    EXPECT_EQ(count("SELECT store_id FROM sales WHERE total_minor = 700"), 1);
}

TEST_F(M010StoresAndWarehousesTest, AnExistingOrganisationPreventsTheFirstStoreWarehouseAndRegister) {
    db().exec("INSERT INTO settings (key, value) VALUES ('shop_name', 'Лавка у дома')");
    migrateTo(10);
    // The organization is renamed, and its register, warehouse and store are deleted, dependents
    // before the store. A second seeding would then show as new rows or a changed name.
    db().exec(
        "UPDATE organizations SET name = 'ИП Петров';"
        "DELETE FROM cash_registers; DELETE FROM warehouses; DELETE FROM stores;");

    runAgain(10);

    // With an organization present nothing is seeded: the name keeps its edit and the three tables
    // stay empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM organizations"), 1);
    EXPECT_EQ(db().scalar("SELECT name FROM organizations").text(), "ИП Петров");
    EXPECT_EQ(count("SELECT COUNT(*) FROM stores"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM warehouses"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_registers"), 0);
}

TEST_F(M010StoresAndWarehousesTest, StoresKeepTheirWarehousesRegistersAndEmployeeLinks) {
    migrateTo(10);
    // Store 2 has no warehouse or register, so only its employee link depends on it.
    db().exec(
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO employees (id, name, pin) VALUES (1, 'Анна', 'x');"
        "INSERT INTO stores (id, organization_id, name) VALUES (2, 1, 'Второй');"
        "INSERT INTO employee_stores (employee_id, store_id) VALUES (1, 1), (1, 2);");

    // Store 1 still has the seeded warehouse and register, and organization 1 still has its
    // stores, so both deletes fail.
    EXPECT_THROW(db().exec("DELETE FROM stores WHERE id = 1"), SqliteError);
    EXPECT_THROW(db().exec("DELETE FROM organizations WHERE id = 1"), SqliteError);
    // An employee can be linked to a given store only once.
    EXPECT_THROW(db().exec("INSERT INTO employee_stores (employee_id, store_id) VALUES (1, 2)"), SqliteError);
    // is_default refuses 2.
    EXPECT_THROW(db().exec("INSERT INTO warehouses (store_id, name, is_default) VALUES (1, 'Х', 2)"), SqliteError);
    // Deleting store 2 takes its employee link with it, and deleting the employee takes the rest.
    db().exec("DELETE FROM stores WHERE id = 2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_stores"), 1);
    db().exec("DELETE FROM employees WHERE id = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_stores"), 0);
}

}  // namespace
}  // namespace kavro::test
