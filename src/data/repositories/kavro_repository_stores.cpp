/*
 * Reads and saves stores and warehouses, and tells which stores an employee may work at. Listings
 * skip archived rows and break name ties by id, so their order is stable. saveStore creates a
 * store together with a default warehouse and a first cash register, or renames and re-addresses
 * an existing one, and in both cases returns the row as read back. An employee with no store rows
 * counts as allowed everywhere.
 */
#include "data/repositories/kavro_repository.h"

#include <stdexcept>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database_service.h"

namespace kavro {

std::vector<Store> KavroRepository::listStores() {
    std::vector<Store> stores;
    for (const SqlRow& row : _db().query("SELECT * FROM stores WHERE archived = 0 ORDER BY name, id")) {
        stores.push_back(Store::fromMap(row));
    }
    return stores;
}

std::optional<Store> KavroRepository::storeById(std::int64_t id) {
    // Unlike listStores, this finds archived stores too.
    if (auto row = _db().queryOne("SELECT * FROM stores WHERE id = ?", {id})) return Store::fromMap(*row);
    return std::nullopt;
}

Store KavroRepository::saveStore(std::optional<std::int64_t> id, const std::string& name, const std::string& address) {
    const std::string cleanName = trim(name);
    // Only the name is required; a blank address is saved as an empty string after trimming.
    if (cleanName.empty()) throw FormatException("Введите название");
    const std::string cleanAddress = trim(address);

    std::int64_t storeId = 0;
    if (!id) {
        // New stores always belong to organization 1.
        _db().execute("INSERT INTO stores (organization_id, name, address) VALUES (1, ?, ?)", {cleanName, cleanAddress});
        // Read right after the store's insert, before the warehouse insert replaces the last
        // rowid.
        storeId = _db().lastInsertRowid();
        _db().execute("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, 'Основной склад', 1)", {storeId});
        _db().execute("INSERT INTO cash_registers (store_id, name) VALUES (?, 'Касса 1')", {storeId});
    } else {
        storeId = *id;
        // An id with no row changes nothing here, so the check below throws for it.
        _db().execute("UPDATE stores SET name = ?, address = ? WHERE id = ?", {cleanName, cleanAddress, storeId});
    }
    if (auto store = storeById(storeId)) return *store;
    // Only an id the caller never read from the stores table gets here.
    throw std::invalid_argument("saveStore: no store with id " + std::to_string(storeId));
}

Warehouse KavroRepository::saveWarehouse(const std::string& name, std::int64_t storeId) {
    const std::string cleanName = trim(name);
    if (cleanName.empty()) throw FormatException("Введите название");
    // An added warehouse is never the default one and starts unarchived.
    _db().execute("INSERT INTO warehouses (store_id, name, is_default, archived) VALUES (?, ?, 0, 0)",
                  {storeId, cleanName});
    const std::int64_t warehouseId = _db().lastInsertRowid();
    // The row just inserted is read back at once, so the queryOne result is taken as present.
    return Warehouse::fromMap(*_db().queryOne("SELECT * FROM warehouses WHERE id = ?", {warehouseId}));
}

std::vector<Warehouse> KavroRepository::listWarehouses(std::optional<std::int64_t> storeId) {
    std::string sql = "SELECT * FROM warehouses WHERE archived = 0";
    std::vector<SqlValue> params;
    if (storeId) {
        sql += " AND store_id = ?";
        params.emplace_back(*storeId);
    }
    // The default warehouse comes first, then the rest by name and id.
    sql += " ORDER BY is_default DESC, name, id";
    std::vector<Warehouse> warehouses;
    for (const SqlRow& row : _db().query(sql, params)) warehouses.push_back(Warehouse::fromMap(row));
    return warehouses;
}

std::set<std::int64_t> KavroRepository::employeeStores(std::int64_t employeeId) {
    std::set<std::int64_t> stores;
    for (const SqlRow& row : _db().query("SELECT store_id FROM employee_stores WHERE employee_id = ?", {employeeId})) {
        // A store_id that does not convert to an integer is skipped.
        if (const auto store = row["store_id"].toInt()) stores.insert(*store);
    }
    return stores;
}

bool KavroRepository::employeeCanWorkAt(std::int64_t employeeId, std::int64_t storeId) {
    const std::set<std::int64_t> stores = employeeStores(employeeId);
    // With no rows the employee may work at any store; otherwise only at the stores listed.
    return stores.empty() || stores.contains(storeId);
}

}  // namespace kavro
