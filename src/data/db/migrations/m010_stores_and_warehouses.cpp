/*
 * Moves the schema to version 10. It creates organisations, stores, warehouses, cash registers and
 * the employee-store link, and seeds a first organisation, store, warehouse and register with id 1
 * when no organisation exists. It then adds organisation, store, warehouse and register columns
 * defaulting to 1 to the older tables and indexes three of them. Seeding comes before the columns
 * so that every default of 1 can point at a seeded row, and the seed names come from settings
 * through settingOr.
 */
#include "data/db/migrations/m010_stores_and_warehouses.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// The settings value under the key, or the fallback when the row is missing.
std::string settingOr(SqliteConnection& db, const char* key, const char* fallback) {
    // When queryOne finds no row the result tests false, and the fallback is returned as a string
    // instead.
    const auto row = db.queryOne("SELECT value FROM settings WHERE key = ?", {key});
    return row ? (*row)["value"].text() : std::string(fallback);
}

}  // namespace

std::string M010StoresAndWarehouses::fingerprint() const {
    return fingerprintOf("m010:organizations+stores+warehouses+cash_registers");
}

void M010StoresAndWarehouses::up(SqliteConnection& db) const {
    // Every parent link here is RESTRICT, so an organisation with stores, or a store with
    // warehouses or registers, cannot be deleted. employee_stores rows go with either their
    // employee or their store.
    runLateStatements(db, {
                              "CREATE TABLE IF NOT EXISTS organizations ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " name TEXT NOT NULL,"
                              " full_name TEXT NOT NULL DEFAULT '',"
                              " inn TEXT NOT NULL DEFAULT '',"
                              " kpp TEXT NOT NULL DEFAULT '',"
                              " ogrn TEXT NOT NULL DEFAULT '',"
                              " address TEXT NOT NULL DEFAULT '',"
                              " phone TEXT NOT NULL DEFAULT '',"
                              " form TEXT NOT NULL DEFAULT 'ip',"
                              " tax_regime TEXT NOT NULL DEFAULT '',"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))",
                              "CREATE TABLE IF NOT EXISTS stores ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " organization_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE RESTRICT,"
                              " name TEXT NOT NULL,"
                              " address TEXT NOT NULL DEFAULT '',"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))",
                              "CREATE TABLE IF NOT EXISTS warehouses ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT,"
                              " name TEXT NOT NULL,"
                              " is_default INTEGER NOT NULL DEFAULT 0 CHECK(is_default IN (0, 1)),"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))",
                              "CREATE TABLE IF NOT EXISTS cash_registers ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT,"
                              " name TEXT NOT NULL,"
                              " kkt_serial TEXT NOT NULL DEFAULT '',"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))",
                              "CREATE TABLE IF NOT EXISTS employee_stores ("
                              " employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,"
                              " store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE CASCADE,"
                              " PRIMARY KEY (employee_id, store_id))",
                          });

    // On a new database the settings are seeded only after the migrations, hence the fallback.
    const std::string shopName = settingOr(db, "shop_name", "Магазин");
    // Seeding runs only while organizations is empty, so a second run does not insert the fixed id
    // 1 again.
    if (!db.queryOne("SELECT 1 FROM organizations LIMIT 1")) {
        const std::string legalName = settingOr(db, "legal_name", "");
        const std::string inn = settingOr(db, "inn", "");
        const std::string address = settingOr(db, "address", "");
        // The organisation is named after the shop; legal name, INN and address become '' when
        // their settings are missing.
        db.execute("INSERT INTO organizations (id, name, full_name, inn, address) VALUES (1, ?, ?, ?, ?)",
                   {shopName, legalName, inn, address});
        // Store 1 and organisation 1 share the shop name, so a shop_name setting of Corner gives
        // both rows the name Corner.
        db.execute("INSERT INTO stores (id, organization_id, name) VALUES (1, 1, ?)", {shopName});
        // The only seeded warehouse is marked as the default.
        db.execute("INSERT INTO warehouses (id, store_id, name, is_default) VALUES (1, 1, 'Основной склад', 1)");
        db.execute("INSERT INTO cash_registers (id, store_id, name) VALUES (1, 1, 'Касса 1')");
    }

    // Everything that existed before belongs to organisation, store, warehouse and register 1.
    constexpr const char* kOne = "INTEGER NOT NULL DEFAULT 1";
    // Eleven columns across eight tables, and existing rows take 1. expenses and the rebuilt
    // stock_batches must already exist, from migrations 8 and 9.
    addLateColumns(db, {
                           {"products", "organization_id", kOne},
                           {"sales", "store_id", kOne},
                           {"sales", "cash_register_id", kOne},
                           {"documents", "store_id", kOne},
                           {"documents", "warehouse_id", kOne},
                           {"stock_movements", "warehouse_id", kOne},
                           {"stock_batches", "warehouse_id", kOne},
                           {"cash_movements", "store_id", kOne},
                           {"shifts", "store_id", kOne},
                           {"shifts", "cash_register_id", kOne},
                           {"expenses", "store_id", kOne},
                       });

    // Indexes cover only the store on sales and the warehouse on documents and stock movements.
    runLateStatements(db,
                      {
                          "CREATE INDEX IF NOT EXISTS idx_sales_store ON sales(store_id)",
                          "CREATE INDEX IF NOT EXISTS idx_documents_warehouse ON documents(warehouse_id)",
                          "CREATE INDEX IF NOT EXISTS idx_stock_movements_warehouse ON stock_movements(warehouse_id)",
                      });
}

}  // namespace kavro
