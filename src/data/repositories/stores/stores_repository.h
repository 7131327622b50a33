#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/org/store.h"
#include "domain/org/warehouse.h"

namespace kavro {

class AuditService;
class DatabaseService;
class SqliteConnection;
class SettingsRepository;
class SharedSteps;

// Stores and their warehouses, the store this computer works for, and where employees may work.
class StoresRepository {
public:
    StoresRepository(DatabaseService& database, SharedSteps& steps, SettingsRepository& settings, AuditService& audit);

    // The store this computer works for: the "current_store_id" setting when it names an active
    // store, otherwise store 1.
    std::int64_t currentStoreId();
    // Saves the setting and audits the switch; the id is not checked (an unknown one reads as 1).
    void setCurrentStoreId(std::int64_t id);
    // The current store's record, or a built-in store 1 when its row is missing.
    Store currentStore();
    // The current store's default (else first) active warehouse, or 1 when it has none.
    std::int64_t currentWarehouseId();

    // Active stores by name.
    std::vector<Store> listStores();
    std::optional<Store> storeById(std::int64_t id);
    // A new store (no id) comes with its default warehouse and first cash register.
    Store saveStore(std::optional<std::int64_t> id, const std::string& name, const std::string& address);
    Warehouse saveWarehouse(const std::string& name, std::int64_t storeId);
    // Active warehouses, of one store when given: default ones first, then by name.
    std::vector<Warehouse> listWarehouses(std::optional<std::int64_t> storeId = std::nullopt);
    std::set<std::int64_t> employeeStores(std::int64_t employeeId);
    // True when the employee is restricted to no store at all, or to a set holding this one.
    bool employeeCanWorkAt(std::int64_t employeeId, std::int64_t storeId);

private:
    SqliteConnection& _db();

    DatabaseService& database_;
    SharedSteps& steps_;
    SettingsRepository& settings_;
    AuditService& audit_;
};

}  // namespace kavro
