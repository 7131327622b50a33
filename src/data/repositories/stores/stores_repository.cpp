/*
 * Manages stores and their warehouses, the store this workstation is set to, and which stores an
 * employee may work at. The current store and warehouse ids come from the shared steps, while
 * switching stores writes a setting and an audit record. A new store is created together with a
 * default warehouse and a first cash register.
 */
#include "data/repositories/stores/stores_repository.h"

#include <stdexcept>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/services/database/database_service.h"

namespace kavro {

StoresRepository::StoresRepository(DatabaseService& database, SharedSteps& steps, SettingsRepository& settings,
                                   AuditService& audit)
    : database_(database), steps_(steps), settings_(settings), audit_(audit) {}

SqliteConnection& StoresRepository::_db() { return database_.db(); }

std::int64_t StoresRepository::currentStoreId() { return steps_.currentStoreId(); }

// Setting the id already in use returns early, writing no setting and no audit entry.
void StoresRepository::setCurrentStoreId(std::int64_t id) {
    const std::int64_t previous = currentStoreId();
    if (id == previous) return;
    settings_.saveSettings({{"current_store_id", std::to_string(id)}});
    audit_.record(
        "settings.changed", "store",
        {.entityId = id, .oldValue = "точка " + std::to_string(previous), .newValue = "точка " + std::to_string(id)});
}

Store StoresRepository::currentStore() {
    // When the current id has no stores row, a store built here with id 1 and the name Магазин is
    // returned instead of failing.
    if (auto store = storeById(currentStoreId())) return *store;
    return Store(1, 1, "Магазин", "", false);
}

std::int64_t StoresRepository::currentWarehouseId() { return steps_.currentWarehouseId(); }

std::vector<Store> StoresRepository::listStores() {
    std::vector<Store> stores;
    // Archived stores are left out; equal names are ordered by id so the list keeps a fixed order.
    for (const SqlRow& row : _db().query("SELECT * FROM stores WHERE archived = 0 ORDER BY name, id")) {
        stores.push_back(Store::fromMap(row));
    }
    return stores;
}

std::optional<Store> StoresRepository::storeById(std::int64_t id) {
    if (auto row = _db().queryOne("SELECT * FROM stores WHERE id = ?", {id})) return Store::fromMap(*row);
    return std::nullopt;
}

Store StoresRepository::saveStore(std::optional<std::int64_t> id, const std::string& name, const std::string& address) {
    const std::string cleanName = trim(name);
    // The name is required; the address may be empty but must still pass the typed-text check.
    if (looksBlank(cleanName)) throw FormatException("Введите название");
    requireTypedText(cleanName, "Название");
    const std::string cleanAddress = trim(address);
    requireTypedText(cleanAddress, "Адрес");

    std::int64_t storeId = 0;
    if (!id) {
        // New stores always belong to organization 1; the warehouse is inserted as the default one
        // and the register as Касса 1.
        _db().execute("INSERT INTO stores (organization_id, name, address) VALUES (1, ?, ?)",
                      {cleanName, cleanAddress});
        storeId = _db().lastInsertRowid();
        _db().execute("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, 'Основной склад', 1)", {storeId});
        _db().execute("INSERT INTO cash_registers (store_id, name) VALUES (?, 'Касса 1')", {storeId});
    } else {
        storeId = *id;
        // Editing changes only name and address; warehouses and registers are untouched, and an
        // unknown id updates nothing and falls to the throw below.
        _db().execute("UPDATE stores SET name = ?, address = ? WHERE id = ?", {cleanName, cleanAddress, storeId});
    }
    if (auto store = storeById(storeId)) return *store;
    // Only an id the caller never read from the stores table gets here.
    throw std::invalid_argument("saveStore: no store with id " + std::to_string(storeId));
}

Warehouse StoresRepository::saveWarehouse(const std::string& name, std::int64_t storeId) {
    const std::string cleanName = trim(name);
    if (looksBlank(cleanName)) throw FormatException("Введите название");
    requireTypedText(cleanName, "Название");
    // An added warehouse is never the default and starts active; the store id is not checked here.
    _db().execute("INSERT INTO warehouses (store_id, name, is_default, archived) VALUES (?, ?, 0, 0)",
                  {storeId, cleanName});
    const std::int64_t warehouseId = _db().lastInsertRowid();
    return Warehouse::fromMap(*_db().queryOne("SELECT * FROM warehouses WHERE id = ?", {warehouseId}));
}

std::vector<Warehouse> StoresRepository::listWarehouses(std::optional<std::int64_t> storeId) {
    std::string sql = "SELECT * FROM warehouses WHERE archived = 0";
    std::vector<SqlValue> params;
    // Without a store id every active warehouse of every store is listed.
    if (storeId) {
        sql += " AND store_id = ?";
        params.emplace_back(*storeId);
    }
    sql += SharedSteps::warehouseOrder;
    std::vector<Warehouse> warehouses;
    for (const SqlRow& row : _db().query(sql, params)) warehouses.push_back(Warehouse::fromMap(row));
    return warehouses;
}

std::set<std::int64_t> StoresRepository::employeeStores(std::int64_t employeeId) {
    std::set<std::int64_t> stores;
    for (const SqlRow& row : _db().query("SELECT store_id FROM employee_stores WHERE employee_id = ?", {employeeId})) {
        // Rows whose store_id does not read as an integer are skipped.
        if (const auto store = row["store_id"].toInt()) stores.insert(*store);
    }
    return stores;
}

bool StoresRepository::employeeCanWorkAt(std::int64_t employeeId, std::int64_t storeId) {
    const std::set<std::int64_t> stores = employeeStores(employeeId);
    // An employee with no employee_stores rows may work at any store.
    return stores.empty() || stores.contains(storeId);
}

}  // namespace kavro
