/*
 * Tests SharedSteps together with the store selection of the stores repository. The
 * current_store_id setting picks the current store and warehouse, falling back to store and
 * warehouse 1. Switching store is saved and audited, and document numbers are counted per prefix
 * and local year inside the caller's transaction. Stock and cash movement rows are checked as
 * written, and products are looked up. The fixture pins TZ so local years are predictable, builds
 * SharedSteps after the base SetUp, and offers raw inserts for stores, warehouses and the store
 * setting.
 */
#include "data/repositories/shared/shared_steps.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class SharedStepsTest : public test::StockRepositoryFixture {
protected:
    // Held for the whole fixture lifetime, so every local-time conversion, and with it the year in
    // document numbers, uses this zone.
    test::ScopedEnv tz_{"TZ", "Europe/Moscow"};

    // SharedSteps takes the base fixture's databaseService(), so it can only be built after the
    // base SetUp has run.
    void SetUp() override {
        StockRepositoryFixture::SetUp();
        steps_ = std::make_unique<SharedSteps>(databaseService());
    }

    SharedSteps& steps() { return *steps_; }

    // Stores go under organization 1; archived defaults to 0, so a plain call gives an active
    // store.
    std::int64_t insertStore(const std::string& name, int archived = 0) {
        db().execute("INSERT INTO stores (organization_id, name, archived) VALUES (1, ?, ?)", {name, archived});
        return db().lastInsertRowid();
    }
    std::int64_t insertWarehouse(std::int64_t storeId, const std::string& name, int isDefault, int archived = 0) {
        db().execute("INSERT INTO warehouses (store_id, name, is_default, archived) VALUES (?, ?, ?, ?)",
                     {storeId, name, isDefault, archived});
        return db().lastInsertRowid();
    }
    // Writes the raw text given, or deletes the row for nullopt, so cases can cover a missing,
    // empty or malformed setting.
    void setStoreSetting(const std::optional<std::string>& value) {
        if (value) {
            db().execute(
                "INSERT INTO settings (key, value) VALUES ('current_store_id', ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                {*value});
        } else {
            db().execute("DELETE FROM settings WHERE key = 'current_store_id'");
        }
    }

private:
    std::unique_ptr<SharedSteps> steps_;
};

TEST_F(SharedStepsTest, CurrentStoreIsTheSettingOnlyWhenItNamesAnActiveStore) {
    const std::int64_t second = insertStore("Вторая точка");
    const std::int64_t archived = insertStore("Закрытая точка", 1);
    // Each case pairs the raw setting text with the store id it must resolve to.
    const struct {
        std::optional<std::string> setting;
        std::int64_t expected;
    } cases[] = {
        {std::nullopt, 1},
        {"", 1},
        {"вторая", 1},
        {std::to_string(second) + "x", 1},
        {std::to_string(archived), 1},
        {"999", 1},
        {std::to_string(second), second},
    };
    // Missing, empty, non-numeric text, trailing characters, an archived store and an unknown id
    // all fall back to store 1; only the id of an active store is taken, and currentStore must
    // agree with currentStoreId.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("<missing>"));
        setStoreSetting(c.setting);
        EXPECT_EQ(repo().stores().currentStoreId(), c.expected);
        EXPECT_EQ(repo().stores().currentStore().id(), c.expected);
    }
}

// Switching writes two audit rows in this order. The first is a settings row in the "key: value"
// form, with an empty old value because the setting was missing. The second is a store row keyed
// by the new id whose values name the old and the new store numbers.
TEST_F(SharedStepsTest, SwitchingTheStoreSavesTheSettingAndAuditsBothRows) {
    const std::int64_t second = insertStore("Вторая точка");
    repo().stores().setCurrentStoreId(second);

    EXPECT_EQ(repo().stores().currentStoreId(), second);
    EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'current_store_id'").text(), std::to_string(second));
    const auto rows = db().query("SELECT entity, entity_id, old_value, new_value FROM audit_log ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["entity"].text(), "settings");
    EXPECT_EQ(rows[0]["old_value"].text(), "current_store_id: ");
    EXPECT_EQ(rows[0]["new_value"].text(), "current_store_id: " + std::to_string(second));
    EXPECT_EQ(rows[1]["entity"].text(), "store");
    EXPECT_EQ(rows[1]["entity_id"].integer(), second);
    EXPECT_EQ(rows[1]["old_value"].text(), "точка 1");
    EXPECT_EQ(rows[1]["new_value"].text(), "точка " + std::to_string(second));
}

TEST_F(SharedStepsTest, SwitchingToTheCurrentStoreWritesNothing) {
    // With the setting missing the current store is already 1.
    repo().stores().setCurrentStoreId(1);
    EXPECT_EQ(count("settings", "key = 'current_store_id'"), 0);
    EXPECT_EQ(count("audit_log"), 0);
}

// The id is saved without checking that the store exists; reading then falls back to store 1.
TEST_F(SharedStepsTest, AnUnknownStoreIsSavedButReadsAsStoreOne) {
    repo().stores().setCurrentStoreId(42);
    EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'current_store_id'").text(), "42");
    EXPECT_EQ(repo().stores().currentStoreId(), 1);
}

// Store 1 is read from its table row while the row exists; once the row is gone, currentStore
// returns built-in values for store 1 instead of failing.
TEST_F(SharedStepsTest, CurrentStoreRecordFallsBackToABuiltInStoreOne) {
    EXPECT_EQ(repo().stores().currentStore(), Store(1, 1, "Магазин", "", false));
    db().execute("UPDATE stores SET name = 'Центральный', address = 'ул. Ленина, 1' WHERE id = 1");
    EXPECT_EQ(repo().stores().currentStore(), Store(1, 1, "Центральный", "ул. Ленина, 1", false));

    // A file whose store 1 has gone: the references are dropped with the foreign keys off.
    db().exec("PRAGMA foreign_keys = OFF");
    db().exec("DELETE FROM stores WHERE id = 1");
    db().exec("PRAGMA foreign_keys = ON");
    EXPECT_EQ(repo().stores().currentStore(), Store(1, 1, "Магазин", "", false));
}

// The current store's warehouse is its active default, else its first active warehouse by name,
// else warehouse 1. The archived default is skipped, and the back room sorts before the sales
// floor by name.
TEST_F(SharedStepsTest, CurrentWarehouseIsTheStoresDefaultThenFirstByNameThenOne) {
    const std::int64_t store = insertStore("Вторая точка");
    repo().stores().setCurrentStoreId(store);
    EXPECT_EQ(repo().stores().currentWarehouseId(), 1) << "a store without an active warehouse";

    insertWarehouse(store, "Старый склад", 1, 1);
    insertWarehouse(store, "Торговый зал", 0);
    const std::int64_t back = insertWarehouse(store, "Подсобка", 0);
    EXPECT_EQ(repo().stores().currentWarehouseId(), back) << "no active default: the first by name";

    const std::int64_t main = insertWarehouse(store, "Основной", 1);
    EXPECT_EQ(repo().stores().currentWarehouseId(), main);

    // Switching back to store 1 gives warehouse 1 again.
    repo().stores().setCurrentStoreId(1);
    EXPECT_EQ(repo().stores().currentWarehouseId(), 1);
}

// Numbers take the form prefix-year-counter with the counter padded to six digits. Each document
// type maps to a prefix, and each prefix keeps its own counter, so receipt and return advance
// independently.
TEST_F(SharedStepsTest, DocumentNumbersCountPerPrefixAndYear) {
    // The fixed clock makes the year in every number known.
    AppClock::FixedNow clock(localInstant(2026, 3, 7, 9, 5, 3));
    EXPECT_EQ(steps().nextDocumentNumber("return"), "ВЗ-2026-000001");
    EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-000001");
    EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-000002");
    EXPECT_EQ(steps().nextDocumentNumber("return"), "ВЗ-2026-000002");
    // "ВП" and "ВП-Х" are separate counters, and every unknown type shares "ДОК".
    EXPECT_EQ(steps().nextDocumentNumber("supplier_return"), "ВП-2026-000001");
    EXPECT_EQ(steps().nextDocumentNumber("internal_use"), "ВП-Х-2026-000001");
    EXPECT_EQ(steps().nextDocumentNumber("supplier_return"), "ВП-2026-000002");
    EXPECT_EQ(steps().nextDocumentNumber("invoice"), "ДОК-2026-000001");
    EXPECT_EQ(steps().nextDocumentNumber(""), "ДОК-2026-000002");

    const struct {
        const char* type;
        const char* number;
    } firsts[] = {{"writeoff", "СП-2026-000001"},
                  {"inventory", "ИНВ-2026-000001"},
                  {"transfer", "ПЕР-2026-000001"},
                  {"surplus", "ОПР-2026-000001"},
                  {"order", "ЗАК-2026-000001"}};
    for (const auto& f : firsts) EXPECT_EQ(steps().nextDocumentNumber(f.type), f.number) << f.type;
}

TEST_F(SharedStepsTest, DocumentNumbersStartAgainInANewLocalYear) {
    {
        // The year is the local one: 00:30 on 1 January in Moscow is still 31 December in UTC.
        AppClock::FixedNow clock(localInstant(2025, 12, 31, 23, 30));
        EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2025-000001");
        EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2025-000002");
    }
    // The new local year starts the same prefix's counter again at 1, while the old year's counter
    // is left behind.
    AppClock::FixedNow clock(localInstant(2026, 1, 1, 0, 30));
    EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-000001");
}

// Six digits is a minimum width, not a limit: a stored last_number of 999999 gives the seven-digit
// counter 1000000.
TEST_F(SharedStepsTest, DocumentNumbersGrowPastSixDigits) {
    AppClock::FixedNow clock(localInstant(2026, 5, 1, 12, 0));
    db().execute("INSERT INTO document_numbers (prefix, year, last_number) VALUES ('ПН', 2026, 999999)");
    EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-1000000");
}

// The counter is advanced inside the caller's transaction, so when the operation throws and the
// transaction rolls back, the same number is handed out again.
TEST_F(SharedStepsTest, ANumberTakenInAFailedOperationIsGivenOutAgain) {
    AppClock::FixedNow clock(localInstant(2026, 5, 1, 12, 0));
    const auto failingOperation = [&] {
        EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-000001");
        throw std::runtime_error("refused later in the operation");
    };
    EXPECT_THROW(repo().database().transaction(failingOperation), std::runtime_error);
    EXPECT_EQ(steps().nextDocumentNumber("receipt"), "ПН-2026-000001");
}

// recordMovement copies the product name into the row. Without an explicit warehouse it uses the
// current store's default warehouse. The second call's last argument puts the row in warehouse 1
// instead, and its empty ref type and nullopt ref id are stored as an empty text and a null.
// created_at must parse with Period::parseSql.
TEST_F(SharedStepsTest, StockMovementRowsCarryTheProductNameAndTheWarehouse) {
    const std::int64_t milk = insertProduct("Молоко");
    const std::int64_t store = insertStore("Вторая точка");
    const std::int64_t storeWarehouse = insertWarehouse(store, "Склад точки", 1);
    repo().stores().setCurrentStoreId(store);

    steps().recordMovement(milk, "out", "Продажа", "sale", 7, -2.5);
    steps().recordMovement(milk, "in", "Начальный остаток", "", std::nullopt, 4, 1);

    const auto rows = db().query("SELECT * FROM stock_movements ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["product_id"].integer(), milk);
    EXPECT_EQ(rows[0]["product_name"].text(), "Молоко");
    EXPECT_EQ(rows[0]["type"].text(), "out");
    EXPECT_EQ(rows[0]["qty"].real(), -2.5);
    EXPECT_EQ(rows[0]["reason"].text(), "Продажа");
    EXPECT_EQ(rows[0]["ref_type"].text(), "sale");
    EXPECT_EQ(rows[0]["ref_id"].integer(), 7);
    EXPECT_EQ(rows[0]["warehouse_id"].integer(), storeWarehouse);
    EXPECT_TRUE(Period::parseSql(rows[0]["created_at"]).has_value());
    EXPECT_TRUE(rows[1]["ref_id"].isNull());
    EXPECT_EQ(rows[1]["ref_type"].text(), "");
    EXPECT_EQ(rows[1]["warehouse_id"].integer(), 1);
}

// recordCash stores the amount in minor units with the caller's sign. Both rows get store 1 even
// though another store is current, and a nullopt shift and omitted reference leave shift_id and
// ref_id null.
TEST_F(SharedStepsTest, CashRowsKeepTheCallersSignAndStoreOne) {
    const std::int64_t store = insertStore("Вторая точка");
    repo().stores().setCurrentStoreId(store);
    db().execute("INSERT INTO employees (name, pin) VALUES ('Анна', 'x')");
    const std::int64_t anna = db().lastInsertRowid();

    steps().recordCash(Money::fromMinor(-12345), anna, "Инкассация в банк", std::nullopt, "collection");
    steps().recordCash(Money::fromMinor(9950), anna, "Продажа наличными", std::nullopt, "sale", "sale", 3);

    const auto rows = db().query("SELECT * FROM cash_movements ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["type"].text(), "collection");
    EXPECT_EQ(rows[0]["amount_minor"].integer(), -12345);
    EXPECT_EQ(rows[0]["note"].text(), "Инкассация в банк");
    EXPECT_EQ(rows[0]["employee_id"].integer(), anna);
    EXPECT_TRUE(rows[0]["shift_id"].isNull());
    EXPECT_EQ(rows[0]["ref_type"].text(), "");
    EXPECT_TRUE(rows[0]["ref_id"].isNull());
    EXPECT_EQ(rows[0]["store_id"].integer(), 1);
    EXPECT_EQ(rows[1]["amount_minor"].integer(), 9950);
    EXPECT_EQ(rows[1]["ref_type"].text(), "sale");
    EXPECT_EQ(rows[1]["ref_id"].integer(), 3);
    EXPECT_EQ(rows[1]["store_id"].integer(), 1);
}

// productOrNull also finds archived products, and returns an empty optional for an id with no row.
TEST_F(SharedStepsTest, ProductLookupIncludesArchivedRows) {
    const std::int64_t archived = insertProduct("Старый сыр", 0, 1);
    ASSERT_TRUE(steps().productOrNull(archived).has_value());
    EXPECT_EQ(steps().productOrNull(archived)->name(), "Старый сыр");
    EXPECT_TRUE(steps().productOrNull(archived)->archived());
    EXPECT_FALSE(steps().productOrNull(999).has_value());
}

}  // namespace
}  // namespace kavro
