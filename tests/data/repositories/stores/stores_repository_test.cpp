/*
 * Checks the repository's stores part on a fresh database file from StockRepositoryFixture, which
 * already holds store 1 with its main warehouse, warehouse 1. Tests save stores and warehouses
 * through the repository, sometimes writing archived or linked rows directly with SQL. They then
 * compare what the list and lookup methods return, and count rows to show that refused saves wrote
 * nothing. Bad input is expected as FormatException carrying the message shown to the user, and a
 * save against a missing store id as std::invalid_argument.
 */
#include "data/repositories/stores/stores_repository.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/stock_repository_fixture.h"

namespace kavro {
namespace {

class KavroRepositoryStoresTest : public test::StockRepositoryFixture {
protected:
    // Keeps the list order, so tests can compare how warehouses are sorted.
    std::vector<std::string> names(const std::vector<Warehouse>& warehouses) {
        std::vector<std::string> result;
        for (const Warehouse& w : warehouses) result.push_back(w.name());
        return result;
    }
    // Writes an employee row directly; the pin column gets arbitrary text, since these tests never
    // check it.
    std::int64_t insertEmployee(const std::string& name) {
        db().execute("INSERT INTO employees (name, pin) VALUES (?, ?)", {name, "hash-" + name});
        return db().lastInsertRowid();
    }
};

// A new store gets a trimmed name and address, organization 1, one default warehouse and one
// register.
TEST_F(KavroRepositoryStoresTest, ANewStoreComesWithItsMainWarehouseAndFirstRegister) {
    const Store store = repo().stores().saveStore(std::nullopt, "  Вторая точка ", "\tул. Мира, 5 ");

    EXPECT_EQ(store.name(), "Вторая точка");
    EXPECT_EQ(store.address(), "ул. Мира, 5");
    EXPECT_EQ(store.organizationId(), 1);
    EXPECT_FALSE(store.archived());
    const std::vector<Warehouse> warehouses = repo().stores().listWarehouses(store.id());
    ASSERT_EQ(warehouses.size(), 1u);
    EXPECT_EQ(warehouses[0].name(), "Основной склад");
    EXPECT_TRUE(warehouses[0].isDefault());
    const auto registers = db().query("SELECT name FROM cash_registers WHERE store_id = ?", {store.id()});
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0]["name"].text(), "Касса 1");

    // Saving with an id updates the row in place: an empty address is accepted, and no second
    // warehouse or register is created.
    const Store renamed = repo().stores().saveStore(store.id(), "Точка на Мира", "");
    EXPECT_EQ(renamed, Store(store.id(), 1, "Точка на Мира", "", false));
    EXPECT_EQ(count("warehouses", "store_id = " + std::to_string(store.id())), 1);
    EXPECT_EQ(count("cash_registers", "store_id = " + std::to_string(store.id())), 1);
}

TEST_F(KavroRepositoryStoresTest, BlankNamesAreRefusedBeforeAnythingIsWritten) {
    const std::int64_t stores = count("stores");
    const std::int64_t warehouses = count("warehouses");
    // Empty text, spaces, and tab with newline all count as blank, whether creating a store,
    // renaming store 1 or adding a warehouse.
    for (const std::string blank : {"", "   ", "\t\n"}) {
        SCOPED_TRACE("[" + blank + "]");
        try {
            repo().stores().saveStore(std::nullopt, blank, "ул. Мира, 5");
            ADD_FAILURE() << "a store without a name was saved";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Введите название");
        }
        try {
            repo().stores().saveStore(1, blank, "");
            ADD_FAILURE() << "a store was renamed to nothing";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Введите название");
        }
        try {
            repo().stores().saveWarehouse(blank, 1);
            ADD_FAILURE() << "a warehouse without a name was saved";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Введите название");
        }
    }
    EXPECT_EQ(count("stores"), stores);
    EXPECT_EQ(count("warehouses"), warehouses);
    // Store 1 kept its name after the refused renames.
    EXPECT_NE(repo().stores().storeById(1)->name(), "");
}

TEST_F(KavroRepositoryStoresTest, NamesAndAddressesAreBoundedToAThousandCharacters) {
    const std::int64_t stores = count("stores");
    const std::int64_t warehouses = count("warehouses");
    const std::string tooLong(1001, 'x');
    // Each over-long field is refused with its own field label in the message, and nothing is
    // inserted.
    const struct {
        const char* what;
        std::function<void()> save;
        const char* message;
    } cases[] = {
        {"store name", [&] { repo().stores().saveStore(std::nullopt, tooLong, ""); },
         "Поле «Название» длиннее 1000 символов"},
        {"store address", [&] { repo().stores().saveStore(1, "Магазин", tooLong); },
         "Поле «Адрес» длиннее 1000 символов"},
        {"warehouse name", [&] { repo().stores().saveWarehouse(tooLong, 1); }, "Поле «Название» длиннее 1000 символов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.save();
            ADD_FAILURE() << "saved";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(count("stores"), stores);
    EXPECT_EQ(count("warehouses"), warehouses);
}

TEST_F(KavroRepositoryStoresTest, SavingAnIdThatIsNoStoreIsAProgrammingError) {
    // An id with no store row raises std::invalid_argument rather than a user-facing
    // FormatException, and no store appears under that id.
    EXPECT_THROW(repo().stores().saveStore(999, "Призрак", ""), std::invalid_argument);
    EXPECT_FALSE(repo().stores().storeById(999).has_value());
}

// listStores leaves out archived stores and orders the rest by name, giving the two new stores and
// then store 1 renamed to Центр; storeById still finds the archived one.
TEST_F(KavroRepositoryStoresTest, ListStoresGivesTheActiveOnesByName) {
    db().execute("UPDATE stores SET name = 'Центр' WHERE id = 1");
    const Store b = repo().stores().saveStore(std::nullopt, "Бульвар", "");
    const Store a = repo().stores().saveStore(std::nullopt, "Аэропорт", "");
    db().execute("INSERT INTO stores (organization_id, name, archived) VALUES (1, 'Архивная', 1)");
    const std::int64_t archived = db().lastInsertRowid();

    std::vector<std::int64_t> ids;
    for (const Store& s : repo().stores().listStores()) ids.push_back(s.id());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{a.id(), b.id(), 1}));
    ASSERT_TRUE(repo().stores().storeById(archived).has_value());
    EXPECT_TRUE(repo().stores().storeById(archived)->archived());
}

// Default warehouses come first, then the rest by name; without a store id all stores' warehouses
// are listed, archived ones are left out, and an unknown store gives an empty list.
TEST_F(KavroRepositoryStoresTest, WarehousesListDefaultsFirstThenByName) {
    const Store second = repo().stores().saveStore(std::nullopt, "Вторая точка", "");
    db().execute("UPDATE warehouses SET name = 'Склад точки' WHERE store_id = ?", {second.id()});
    const Warehouse hall = repo().stores().saveWarehouse(" Торговый зал ", second.id());
    repo().stores().saveWarehouse("Буфер", 1);
    db().execute("INSERT INTO warehouses (store_id, name, archived) VALUES (1, 'Архив', 1)");

    EXPECT_EQ(hall.name(), "Торговый зал");
    EXPECT_FALSE(hall.isDefault());
    EXPECT_EQ(names(repo().stores().listWarehouses()),
              (std::vector<std::string>{"Основной склад", "Склад точки", "Буфер", "Торговый зал"}));
    EXPECT_EQ(names(repo().stores().listWarehouses(second.id())),
              (std::vector<std::string>{"Склад точки", "Торговый зал"}));
    EXPECT_EQ(names(repo().stores().listWarehouses(999)), std::vector<std::string>{});
}

// After switching stores, the current warehouse is the new store's main one, and adding a
// warehouse whose name sorts earlier does not change it.
TEST_F(KavroRepositoryStoresTest, ANewWarehouseLeavesTheCurrentWarehouseAlone) {
    const Store second = repo().stores().saveStore(std::nullopt, "Вторая точка", "");
    repo().stores().setCurrentStoreId(second.id());
    const std::int64_t main = repo().stores().currentWarehouseId();
    EXPECT_NE(main, 1);
    repo().stores().saveWarehouse("Акцизный склад", second.id());  // sorts before "Основной склад"
    EXPECT_EQ(repo().stores().currentWarehouseId(), main);
}

TEST_F(KavroRepositoryStoresTest, AWarehouseOfNoStoreIsRefusedByTheSchema) {
    // The database refuses a warehouse for a store that does not exist, so no row is left behind.
    EXPECT_ANY_THROW(repo().stores().saveWarehouse("Склад", 999));
    EXPECT_EQ(count("warehouses", "store_id = 999"), 0);
}

// An employee with no employee_stores rows may work at every store; once they have rows, only the
// listed stores are allowed.
TEST_F(KavroRepositoryStoresTest, AnEmployeeWithoutStoreRowsWorksEverywhere) {
    const Store second = repo().stores().saveStore(std::nullopt, "Вторая точка", "");
    const Store third = repo().stores().saveStore(std::nullopt, "Третья точка", "");
    const std::int64_t anna = insertEmployee("Анна");
    const std::int64_t boris = insertEmployee("Борис");
    db().execute("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, ?), (?, ?)",
                 {boris, second.id(), boris, third.id()});

    EXPECT_TRUE(repo().stores().employeeStores(anna).empty());
    EXPECT_EQ(repo().stores().employeeStores(boris), (std::set<std::int64_t>{second.id(), third.id()}));
    for (const std::int64_t store : {std::int64_t{1}, second.id(), third.id()}) {
        EXPECT_TRUE(repo().stores().employeeCanWorkAt(anna, store));
    }
    EXPECT_FALSE(repo().stores().employeeCanWorkAt(boris, 1));
    EXPECT_TRUE(repo().stores().employeeCanWorkAt(boris, second.id()));
    EXPECT_TRUE(repo().stores().employeeCanWorkAt(boris, third.id()));
}

}  // namespace
}  // namespace kavro
