/*
 * Holds, as data, the full schema a current database must have: each table with its columns in
 * physical order, each CREATE INDEX and each trigger statement. It compares that against
 * sqlite_master of a real file. canonical() strips white space, identifier quotes and letter case
 * outside string literals, so text that SQLite treats alike compares equal. parseCreateTable()
 * splits a stored CREATE TABLE into columns and table constraints. expectFinalSchema() ties these
 * together, with Allowances for the few differences an upgraded old file may keep. The tests apply
 * that check to a new file, to upgraded files from early releases and from version 7, and then
 * check the data carried over and the delete behaviour the foreign keys define.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migration.h"
#include "data/db/migration_registry.h"
#include "data/db/migrations/late_migration_test.h"
#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

// A column definition is compared after canonical(), so spacing and case may differ from the
// stored text, but anything inside quotes must match exactly. An empty definition stands for a
// column stored with a name and nothing else.
struct ExpectedTable {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;  // name, definition, in physical order
    std::vector<std::string> constraints;                      // table constraints after the columns
};

// Every table of a current database file (the restore log only appears with the first restore).
const std::vector<ExpectedTable>& finalTables() {
    // A function-local static, built once on first call. The order of tables here does not matter,
    // because expectFinalSchema sorts the names; the order of columns inside each table does. The
    // generated columns, for example price = price_minor / 100.0, are listed in the place where
    // SQLite stores them.
    static const std::vector<ExpectedTable> tables = {
        {"products",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"barcode", "TEXT"},
             {"sku", "TEXT"},
             {"category", "TEXT NOT NULL DEFAULT ''"},
             {"unit", "TEXT NOT NULL DEFAULT 'шт'"},
             {"price_minor", "INTEGER NOT NULL DEFAULT 0 CHECK(price_minor >= 0)"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0)"},
             {"stock", "REAL NOT NULL DEFAULT 0"},
             {"min_stock", "REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0)"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"price", "REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"},
             {"cost", "REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"},
             {"avg_cost_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"track_batches", "INTEGER NOT NULL DEFAULT 0"},
             {"shelf_life_days", "INTEGER"},
             {"wholesale_price_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"min_price_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"max_stock", "REAL NOT NULL DEFAULT 0"},
             {"manufacturer", "TEXT NOT NULL DEFAULT ''"},
             {"country", "TEXT NOT NULL DEFAULT ''"},
             {"storage_place", "TEXT NOT NULL DEFAULT ''"},
             {"updated_at", "TEXT"},
             {"organization_id", "INTEGER NOT NULL DEFAULT 1"},
             {"last_sold_at", ""},
         },
         {}},
        {"product_prices",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"product_id", "INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE"},
             {"kind", "TEXT NOT NULL DEFAULT 'retail'"},
             {"price_minor", "INTEGER NOT NULL CHECK(price_minor >= 0)"},
             {"starts_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"applied_at", "TEXT"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"reason", "TEXT NOT NULL DEFAULT ''"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"price", "REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"},
         },
         {}},
        {"sales",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"total_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cost_total_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"payment_method", "TEXT NOT NULL DEFAULT 'cash'"},
             {"paid_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"change_due_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"shift_id", "INTEGER REFERENCES shifts(id) ON DELETE SET NULL"},
             {"returned_at", "TEXT"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"total", "REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"},
             {"cost_total", "REAL GENERATED ALWAYS AS (cost_total_minor / 100.0) VIRTUAL"},
             {"paid", "REAL GENERATED ALWAYS AS (paid_minor / 100.0) VIRTUAL"},
             {"change_due", "REAL GENERATED ALWAYS AS (change_due_minor / 100.0) VIRTUAL"},
             {"store_id", "INTEGER NOT NULL DEFAULT 1"},
             {"cash_register_id", "INTEGER NOT NULL DEFAULT 1"},
             {"discount_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cash_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cashless_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"customer_id", "INTEGER REFERENCES customers(id) ON DELETE SET NULL"},
             {"credit_minor", "INTEGER NOT NULL DEFAULT 0"},
         },
         {}},
        {"sale_items",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"sale_id", "INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE SET NULL"},
             {"name", "TEXT NOT NULL"},
             {"price_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"qty", "REAL NOT NULL"},
             {"price", "REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"},
             {"cost", "REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"},
             {"returned_qty", "REAL NOT NULL DEFAULT 0"},
             {"discount_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"discount_reason", "TEXT NOT NULL DEFAULT ''"},
         },
         {}},
        {"sale_returns",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"sale_id", "INTEGER NOT NULL REFERENCES sales(id) ON DELETE RESTRICT"},
             {"number", "TEXT NOT NULL DEFAULT ''"},
             {"total_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cost_total_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"payment_method", "TEXT NOT NULL DEFAULT 'cash'"},
             {"reason", "TEXT NOT NULL DEFAULT ''"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"shift_id", "INTEGER REFERENCES shifts(id) ON DELETE SET NULL"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"total", "REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"},
         },
         {}},
        {"sale_return_items",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"return_id", "INTEGER NOT NULL REFERENCES sale_returns(id) ON DELETE CASCADE"},
             {"sale_item_id", "INTEGER REFERENCES sale_items(id) ON DELETE SET NULL"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE SET NULL"},
             {"name", "TEXT NOT NULL"},
             {"qty", "REAL NOT NULL CHECK(qty > 0)"},
             {"price_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0"},
         },
         {}},
        {"documents",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"type", "TEXT NOT NULL"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"total_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"status", "TEXT NOT NULL DEFAULT 'posted'"},
             {"supplier_id", "INTEGER REFERENCES suppliers(id) ON DELETE SET NULL"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"total", "REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"},
             {"number", "TEXT NOT NULL DEFAULT ''"},
             {"external_number", "TEXT NOT NULL DEFAULT ''"},
             {"document_date", "TEXT"},
             {"author_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"posted_at", "TEXT"},
             {"cancelled_at", "TEXT"},
             {"cancelled_by", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"cancel_reason", "TEXT NOT NULL DEFAULT ''"},
             {"parent_document_id", "INTEGER REFERENCES documents(id)"},
             {"due_date", "TEXT"},
             {"store_id", "INTEGER NOT NULL DEFAULT 1"},
             {"warehouse_id", "INTEGER NOT NULL DEFAULT 1"},
             {"target_warehouse_id", "INTEGER REFERENCES warehouses(id) ON DELETE SET NULL"},
             {"source_document_id", "INTEGER REFERENCES documents(id) ON DELETE SET NULL"},
         },
         {}},
        {"document_items",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"document_id", "INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE SET NULL"},
             {"name", "TEXT NOT NULL"},
             {"qty", "REAL NOT NULL"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"price_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"cost", "REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"},
             {"price", "REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"},
             {"received_qty", "REAL NOT NULL DEFAULT 0"},
         },
         {}},
        {"document_numbers",
         {
             {"prefix", "TEXT NOT NULL"},
             {"year", "INTEGER NOT NULL"},
             {"last_number", "INTEGER NOT NULL DEFAULT 0"},
         },
         {"PRIMARY KEY (prefix, year)"}},
        {"stock_movements",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE RESTRICT"},
             {"product_name", "TEXT NOT NULL DEFAULT ''"},
             {"type", "TEXT NOT NULL"},
             {"qty", "REAL NOT NULL"},
             {"reason", "TEXT NOT NULL DEFAULT ''"},
             {"ref_type", "TEXT NOT NULL DEFAULT ''"},
             {"ref_id", "INTEGER"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"warehouse_id", "INTEGER NOT NULL DEFAULT 1"},
         },
         {}},
        {"stock_batches",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE SET NULL"},
             {"product_name", "TEXT NOT NULL DEFAULT ''"},
             {"document_id", "INTEGER REFERENCES documents(id) ON DELETE SET NULL"},
             {"supplier_id", "INTEGER REFERENCES suppliers(id) ON DELETE SET NULL"},
             {"received_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0)"},
             {"qty", "REAL NOT NULL"},
             {"qty_left", "REAL NOT NULL"},
             {"expires_at", "TEXT"},
             {"batch_number", "TEXT NOT NULL DEFAULT ''"},
             {"series", "TEXT NOT NULL DEFAULT ''"},
             {"vat_rate", "REAL NOT NULL DEFAULT 0"},
             {"vat_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"supplier_document", "TEXT NOT NULL DEFAULT ''"},
             {"cost", "REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"},
             {"warehouse_id", "INTEGER NOT NULL DEFAULT 1"},
         },
         {}},
        {"stock_batch_consumption",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"batch_id", "INTEGER REFERENCES stock_batches(id) ON DELETE SET NULL"},
             {"product_id", "INTEGER REFERENCES products(id) ON DELETE SET NULL"},
             {"ref_type", "TEXT NOT NULL DEFAULT ''"},
             {"ref_id", "INTEGER"},
             {"qty", "REAL NOT NULL"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
         },
         {}},
        {"shifts",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"employee_id", "INTEGER NOT NULL REFERENCES employees(id) ON DELETE RESTRICT"},
             {"opened_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"closed_at", "TEXT"},
             {"opening_cash_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"counted_cash_minor", "INTEGER"},
             {"expected_cash_minor", "INTEGER"},
             {"difference_minor", "INTEGER"},
             {"comment", "TEXT NOT NULL DEFAULT ''"},
             {"closed_by", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"store_id", "INTEGER NOT NULL DEFAULT 1"},
             {"cash_register_id", "INTEGER NOT NULL DEFAULT 1"},
         },
         {}},
        {"cash_movements",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"type", "TEXT NOT NULL"},
             {"amount_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"shift_id", "INTEGER REFERENCES shifts(id) ON DELETE SET NULL"},
             {"ref_type", "TEXT NOT NULL DEFAULT ''"},
             {"ref_id", "INTEGER"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"amount", "REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"},
             {"store_id", "INTEGER NOT NULL DEFAULT 1"},
         },
         {}},
        {"suppliers",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"phone", "TEXT DEFAULT ''"},
             {"note", "TEXT DEFAULT ''"},
             {"archived", "INTEGER NOT NULL DEFAULT 0"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"full_name", "TEXT NOT NULL DEFAULT ''"},
             {"inn", "TEXT NOT NULL DEFAULT ''"},
             {"kpp", "TEXT NOT NULL DEFAULT ''"},
             {"ogrn", "TEXT NOT NULL DEFAULT ''"},
             {"legal_address", "TEXT NOT NULL DEFAULT ''"},
             {"actual_address", "TEXT NOT NULL DEFAULT ''"},
             {"bank_name", "TEXT NOT NULL DEFAULT ''"},
             {"bank_bik", "TEXT NOT NULL DEFAULT ''"},
             {"bank_account", "TEXT NOT NULL DEFAULT ''"},
             {"correspondent_account", "TEXT NOT NULL DEFAULT ''"},
             {"contact_person", "TEXT NOT NULL DEFAULT ''"},
             {"email", "TEXT NOT NULL DEFAULT ''"},
             {"contract_number", "TEXT NOT NULL DEFAULT ''"},
             {"contract_date", "TEXT"},
             {"payment_days", "INTEGER NOT NULL DEFAULT 0"},
             {"credit_limit_minor", "INTEGER NOT NULL DEFAULT 0"},
         },
         {}},
        {"supplier_payments",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"supplier_id", "INTEGER NOT NULL REFERENCES suppliers(id) ON DELETE RESTRICT"},
             {"document_id", "INTEGER REFERENCES documents(id) ON DELETE SET NULL"},
             {"kind", "TEXT NOT NULL DEFAULT 'payment'"},
             {"amount_minor", "INTEGER NOT NULL"},
             {"method", "TEXT NOT NULL DEFAULT 'bank'"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"paid_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"amount", "REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"},
         },
         {}},
        {"customers",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"phone", "TEXT NOT NULL DEFAULT ''"},
             {"inn", "TEXT NOT NULL DEFAULT ''"},
             {"address", "TEXT NOT NULL DEFAULT ''"},
             {"discount_percent", "REAL NOT NULL DEFAULT 0 CHECK(discount_percent >= 0 AND discount_percent <= 100)"},
             {"credit_limit_minor", "INTEGER NOT NULL DEFAULT 0 CHECK(credit_limit_minor >= 0)"},
             {"bonus_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
         },
         {}},
        {"customer_payments",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"customer_id", "INTEGER NOT NULL REFERENCES customers(id) ON DELETE RESTRICT"},
             {"kind", "TEXT NOT NULL DEFAULT 'repayment'"},
             {"amount_minor", "INTEGER NOT NULL CHECK(amount_minor > 0)"},
             {"method", "TEXT NOT NULL DEFAULT 'cash'"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"shift_id", "INTEGER REFERENCES shifts(id) ON DELETE SET NULL"},
             {"paid_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"amount", "REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"},
         },
         {}},
        {"expense_categories",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"code", "TEXT NOT NULL UNIQUE"},
             {"name", "TEXT NOT NULL"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
         },
         {}},
        {"expenses",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"category_id", "INTEGER NOT NULL REFERENCES expense_categories(id) ON DELETE RESTRICT"},
             {"amount_minor", "INTEGER NOT NULL CHECK(amount_minor > 0)"},
             {"spent_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"payment_method", "TEXT NOT NULL DEFAULT 'cash'"},
             {"supplier_id", "INTEGER REFERENCES suppliers(id) ON DELETE SET NULL"},
             {"counterparty", "TEXT NOT NULL DEFAULT ''"},
             {"document_number", "TEXT NOT NULL DEFAULT ''"},
             {"attachment_path", "TEXT NOT NULL DEFAULT ''"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"employee_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"amount", "REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"},
             {"store_id", "INTEGER NOT NULL DEFAULT 1"},
         },
         {}},
        {"employees",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"pin", "TEXT NOT NULL"},
             {"role", "TEXT NOT NULL DEFAULT 'cashier'"},
             {"permissions", "TEXT NOT NULL DEFAULT 'sell'"},
             {"archived", "INTEGER NOT NULL DEFAULT 0"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
         },
         {}},
        {"employee_stores",
         {
             {"employee_id", "INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE"},
             {"store_id", "INTEGER NOT NULL REFERENCES stores(id) ON DELETE CASCADE"},
         },
         {"PRIMARY KEY (employee_id, store_id)"}},
        {"organizations",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"full_name", "TEXT NOT NULL DEFAULT ''"},
             {"inn", "TEXT NOT NULL DEFAULT ''"},
             {"kpp", "TEXT NOT NULL DEFAULT ''"},
             {"ogrn", "TEXT NOT NULL DEFAULT ''"},
             {"address", "TEXT NOT NULL DEFAULT ''"},
             {"phone", "TEXT NOT NULL DEFAULT ''"},
             {"form", "TEXT NOT NULL DEFAULT 'ip'"},
             {"tax_regime", "TEXT NOT NULL DEFAULT ''"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
         },
         {}},
        {"stores",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"organization_id", "INTEGER NOT NULL REFERENCES organizations(id) ON DELETE RESTRICT"},
             {"name", "TEXT NOT NULL"},
             {"address", "TEXT NOT NULL DEFAULT ''"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
         },
         {}},
        {"warehouses",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"store_id", "INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT"},
             {"name", "TEXT NOT NULL"},
             {"is_default", "INTEGER NOT NULL DEFAULT 0 CHECK(is_default IN (0, 1))"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
         },
         {}},
        {"cash_registers",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"store_id", "INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT"},
             {"name", "TEXT NOT NULL"},
             {"kkt_serial", "TEXT NOT NULL DEFAULT ''"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1))"},
         },
         {}},
        {"tax_profile",
         {
             {"id", "INTEGER PRIMARY KEY CHECK(id = 1)"},
             {"business_form", "TEXT NOT NULL DEFAULT 'ip'"},
             {"tax_regime", "TEXT NOT NULL DEFAULT 'none'"},
             {"has_employees", "INTEGER NOT NULL DEFAULT 0 CHECK(has_employees IN (0,1))"},
             {"region_code", "TEXT NOT NULL DEFAULT ''"},
             {"configured_at", "TEXT"},
             {"updated_at", "TEXT"},
         },
         {}},
        {"tax_configs",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"code", "TEXT NOT NULL"},
             {"value", "TEXT NOT NULL"},
             {"valid_from", "TEXT NOT NULL"},
             {"valid_to", "TEXT"},
             {"source", "TEXT NOT NULL DEFAULT ''"},
             {"checked_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"checksum", "TEXT NOT NULL DEFAULT ''"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
         },
         {}},
        {"patents",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"name", "TEXT NOT NULL"},
             {"number", "TEXT NOT NULL DEFAULT ''"},
             {"valid_from", "TEXT NOT NULL"},
             {"valid_to", "TEXT NOT NULL"},
             {"cost_minor", "INTEGER NOT NULL DEFAULT 0"},
             {"archived", "INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0,1))"},
         },
         {}},
        {"tax_payments",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"kind", "TEXT NOT NULL DEFAULT 'contribution'"},
             {"amount_minor", "INTEGER NOT NULL CHECK(amount_minor > 0)"},
             {"paid_at", "TEXT NOT NULL"},
             {"note", "TEXT NOT NULL DEFAULT ''"},
             {"created_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"amount", "REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"},
         },
         {}},
        {"audit_log",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"employee_id", "INTEGER"},
             {"employee_name", "TEXT NOT NULL DEFAULT ''"},
             {"action", "TEXT NOT NULL"},
             {"entity", "TEXT NOT NULL DEFAULT ''"},
             {"entity_id", "INTEGER"},
             {"old_value", "TEXT NOT NULL DEFAULT ''"},
             {"new_value", "TEXT NOT NULL DEFAULT ''"},
             {"reason", "TEXT NOT NULL DEFAULT ''"},
             {"document_id", "INTEGER"},
             {"device", "TEXT NOT NULL DEFAULT ''"},
         },
         {}},
        {"settings",
         {
             {"key", "TEXT PRIMARY KEY"},
             {"value", "TEXT NOT NULL DEFAULT ''"},
         },
         {}},
        {"integrity_issues",
         {
             {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"kind", "TEXT NOT NULL"},
             {"details", "TEXT NOT NULL DEFAULT ''"},
             {"detected_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
             {"resolved_at", "TEXT"},
         },
         {}},
        {"product_changes",
         {
             {"product_id", "INTEGER PRIMARY KEY"},
             {"version", "INTEGER NOT NULL"},
         },
         {}},
        {"schema_migrations",
         {
             {"version", "INTEGER PRIMARY KEY"},
             {"name", "TEXT NOT NULL"},
             {"fingerprint", "TEXT NOT NULL DEFAULT ''"},
             {"applied_at", "TEXT NOT NULL DEFAULT (datetime('now'))"},
         },
         {}},

    };
    // Callers hold a reference to the static, so the vector is never copied per test.
    return tables;
}

// Every index made by CREATE INDEX, as its full statement.
const std::map<std::string, std::string>& finalIndexes() {
    // Each entry is {name, target} or {name, target, anything}. A third element turns the
    // statement into a UNIQUE index. For example {"idx_employees_pin_unique", "employees(pin)
    // WHERE archived = 0", "UNIQUE"} becomes "CREATE UNIQUE INDEX idx_employees_pin_unique ON
    // employees(pin) WHERE archived = 0".
    static const std::map<std::string, std::string> indexes = [] {
        const std::vector<std::vector<std::string>> list = {
            {"idx_products_barcode", "products(barcode)"},
            {"idx_products_name", "products(name)"},
            {"idx_products_barcode_unique", "products(barcode) WHERE barcode IS NOT NULL AND barcode <> ''", "UNIQUE"},
            {"idx_product_prices_product", "product_prices(product_id, kind, starts_at)"},
            {"idx_product_prices_pending", "product_prices(applied_at, starts_at)"},
            {"idx_sales_created", "sales(created_at)"},
            {"idx_sales_shift", "sales(shift_id)"},
            {"idx_sales_store", "sales(store_id)"},
            {"idx_sales_customer", "sales(customer_id)"},
            {"idx_sale_items_sale", "sale_items(sale_id)"},
            {"idx_sale_items_product", "sale_items(product_id)"},
            {"idx_sale_items_odd_qty",
             "sale_items(product_id) WHERE qty <= 0 OR typeof(qty) NOT IN ('integer', 'real')"},
            {"idx_sale_returns_sale", "sale_returns(sale_id)"},
            {"idx_sale_returns_created", "sale_returns(created_at)"},
            {"idx_sale_return_items_return", "sale_return_items(return_id)"},
            {"idx_documents_created", "documents(created_at)"},
            {"idx_documents_status", "documents(status)"},
            {"idx_documents_number", "documents(number)"},
            {"idx_documents_supplier", "documents(supplier_id, created_at)"},
            {"idx_documents_warehouse", "documents(warehouse_id)"},
            {"idx_documents_source", "documents(source_document_id)"},
            {"idx_document_items_document", "document_items(document_id)"},
            {"idx_document_items_product", "document_items(product_id)"},
            {"idx_stock_movements_product_qty", "stock_movements(product_id, created_at, qty)"},
            {"idx_stock_movements_created", "stock_movements(created_at)"},
            {"idx_stock_movements_warehouse", "stock_movements(warehouse_id)"},
            {"idx_batches_product", "stock_batches(product_id, received_at)"},
            {"idx_batches_open", "stock_batches(product_id, qty_left)"},
            {"idx_batches_expiry", "stock_batches(expires_at)"},
            {"idx_consumption_ref", "stock_batch_consumption(ref_type, ref_id)"},
            {"idx_shifts_employee", "shifts(employee_id, closed_at)"},
            {"idx_cash_movements_created", "cash_movements(created_at)"},
            {"idx_cash_movements_shift", "cash_movements(shift_id)"},
            {"idx_supplier_payments_supplier", "supplier_payments(supplier_id, paid_at)"},
            {"idx_customers_phone", "customers(phone)"},
            {"idx_customer_payments_customer", "customer_payments(customer_id, paid_at)"},
            {"idx_expenses_spent", "expenses(spent_at)"},
            {"idx_expenses_category", "expenses(category_id, spent_at)"},
            {"idx_employees_pin_unique", "employees(pin) WHERE archived = 0", "UNIQUE"},
            {"idx_tax_configs_code", "tax_configs(code, valid_from)"},
            {"idx_audit_at", "audit_log(at)"},
            {"idx_audit_action", "audit_log(action)"},
            {"idx_audit_entity", "audit_log(entity, entity_id)"},
            {"idx_product_changes_version", "product_changes(version)"},
        };
        std::map<std::string, std::string> out;
        for (const auto& entry : list) {
            // Only the count of elements is checked; the text of the third one is never read.
            const std::string kind = entry.size() > 2 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
            // Keyed by name, so the map's sorted order lines up with the sorted map storedObjects
            // returns.
            out[entry[0]] = kind + entry[0] + " ON " + entry[1];
        }
        return out;
    }();
    return indexes;
}

// Each value is the full statement as expected in sqlite_master. Comparison goes through
// canonical(), so only spacing, identifier quotes and letter case may differ. Tokens such as the
// unary plus in "+created_at" stay after canonicalisation and must be in the stored text.
const std::map<std::string, std::string>& finalTriggers() {
    static const std::map<std::string, std::string> triggers = {
        {"stock_movements_no_delete",
         "CREATE TRIGGER stock_movements_no_delete BEFORE DELETE ON stock_movements "
         "BEGIN SELECT RAISE(ABORT, 'Движения товара удалять нельзя'); END"},
        {"stock_movements_no_edit",
         "CREATE TRIGGER stock_movements_no_edit BEFORE UPDATE OF qty, type, ref_type, ref_id, created_at "
         "ON stock_movements BEGIN SELECT RAISE(ABORT, 'Движения товара изменять нельзя'); END"},
        {"audit_log_no_update",
         "CREATE TRIGGER audit_log_no_update BEFORE UPDATE ON audit_log "
         "BEGIN SELECT RAISE(ABORT, 'Журнал действий изменять нельзя'); END"},
        {"audit_log_no_delete",
         "CREATE TRIGGER audit_log_no_delete BEFORE DELETE ON audit_log "
         "BEGIN SELECT RAISE(ABORT, 'Журнал действий удалять нельзя'); END"},
        {"sale_items_last_sold_insert",
         "CREATE TRIGGER sale_items_last_sold_insert AFTER INSERT ON sale_items "
         "WHEN new.product_id IS NOT NULL BEGIN "
         "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, "
         "(SELECT created_at FROM sales WHERE id = new.sale_id)), "
         "(SELECT created_at FROM sales WHERE id = new.sale_id), last_sold_at) WHERE id = new.product_id; END"},
        {"sale_items_last_sold_delete",
         "CREATE TRIGGER sale_items_last_sold_delete AFTER DELETE ON sale_items "
         "WHEN old.product_id IS NOT NULL BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) "
         "WHERE id = old.product_id AND (last_sold_at IS (SELECT +created_at FROM sales WHERE id = old.sale_id) "
         "OR (SELECT created_at FROM sales WHERE id = old.sale_id) IS NULL); END"},
        {"sale_items_last_sold_update",
         "CREATE TRIGGER sale_items_last_sold_update AFTER UPDATE OF product_id, sale_id "
         "ON sale_items WHEN old.product_id IS NOT new.product_id OR old.sale_id IS NOT new.sale_id BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) "
         "WHERE id = old.product_id AND (last_sold_at IS (SELECT +created_at FROM sales WHERE id = old.sale_id) "
         "OR (SELECT created_at FROM sales WHERE id = old.sale_id) IS NULL); "
         "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, "
         "(SELECT created_at FROM sales WHERE id = new.sale_id)), "
         "(SELECT created_at FROM sales WHERE id = new.sale_id), last_sold_at) WHERE id = new.product_id; END"},
        {"sales_last_sold_insert",
         "CREATE TRIGGER sales_last_sold_insert AFTER INSERT ON sales BEGIN "
         "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, new.created_at), new.created_at, "
         "last_sold_at) WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = new.id); END"},
        {"sales_last_sold_update",
         "CREATE TRIGGER sales_last_sold_update AFTER UPDATE OF id, created_at ON sales "
         "WHEN old.id IS NOT new.id OR old.created_at IS NOT new.created_at BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) "
         "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id IN (old.id, new.id)) "
         "AND (old.id IS NOT new.id OR last_sold_at IS +old.created_at OR last_sold_at IS NULL); "
         "UPDATE products SET last_sold_at = COALESCE(max(last_sold_at, new.created_at), last_sold_at) "
         "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = new.id); END"},
        {"sales_last_sold_delete",
         "CREATE TRIGGER sales_last_sold_delete AFTER DELETE ON sales BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) "
         "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = old.id) "
         "AND last_sold_at IS +old.created_at; END"},
        {"products_last_sold_insert",
         "CREATE TRIGGER products_last_sold_insert AFTER INSERT ON products "
         "WHEN EXISTS (SELECT 1 FROM sale_items WHERE product_id = new.id) BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) WHERE id = new.id; END"},
        {"products_changes_insert",
         "CREATE TRIGGER products_changes_insert AFTER INSERT ON products BEGIN "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT new.id, COALESCE(MAX(version), 0) + 1 FROM product_changes WHERE true "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; END"},
        {"products_changes_update",
         "CREATE TRIGGER products_changes_update AFTER UPDATE OF id, name, barcode, sku, archived ON products BEGIN "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT old.id, COALESCE(MAX(version), 0) + 1 FROM product_changes WHERE true "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT new.id, COALESCE(MAX(version), 0) + 1 FROM product_changes WHERE true "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; END"},
        {"products_changes_delete",
         "CREATE TRIGGER products_changes_delete AFTER DELETE ON products BEGIN "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT old.id, COALESCE(MAX(version), 0) + 1 FROM product_changes WHERE true "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; END"},
        {"products_changes_replaced_by_insert",
         "CREATE TRIGGER products_changes_replaced_by_insert BEFORE INSERT ON products BEGIN "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT id, (SELECT COALESCE(MAX(version), 0) + 1 FROM product_changes) FROM products "
         "WHERE (id = new.id OR (barcode = new.barcode AND barcode IS NOT NULL AND barcode <> '')) "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; END"},
        {"products_changes_replaced_by_update",
         "CREATE TRIGGER products_changes_replaced_by_update BEFORE UPDATE OF id, barcode ON products "
         "WHEN new.id IS NOT old.id OR new.barcode IS NOT old.barcode BEGIN "
         "INSERT INTO product_changes (product_id, version) "
         "SELECT id, (SELECT COALESCE(MAX(version), 0) + 1 FROM product_changes) FROM products "
         "WHERE (id = new.id OR (barcode = new.barcode AND barcode IS NOT NULL AND barcode <> '')) AND id <> old.id "
         "ON CONFLICT (product_id) DO UPDATE SET version = excluded.version; END"},
        {"products_last_sold_rekey",
         "CREATE TRIGGER products_last_sold_rekey AFTER UPDATE OF id ON products "
         "WHEN old.id IS NOT new.id BEGIN "
         "UPDATE products SET last_sold_at = (SELECT MAX(s.created_at) FROM sale_items si CROSS JOIN sales s "
         "ON s.id = si.sale_id WHERE si.product_id = products.id) WHERE id = new.id; END"},
    };
    // Same static-reference pattern as the table and index lists.
    return triggers;
}

// SQL text reduced to what SQLite acts on: outside string literals, white space and identifier
// quotes are dropped and letters upper-cased; "FOR EACH ROW", implied for every trigger, goes too.
std::string canonical(std::string_view sql) {
    // One pass copies string literals verbatim and drops or upper-cases the rest. For example,
    // CREATE  index "x" on t(a) becomes CREATEINDEXXONT(A). The literal in DEFAULT 'шт' keeps its
    // quotes and text.
    std::string out;
    bool inLiteral = false;
    for (const char c : sql) {
        // The flag flips before the copy test, so the opening and the closing quote are both
        // copied. A doubled quote such as 'it''s' flips off and straight back on, so the literal
        // goes on to the final quote.
        if (c == '\'') inLiteral = !inLiteral;
        if (inLiteral || c == '\'') {
            out += c;
            continue;
        }
        // Dropping double quotes and backticks makes "name" and name compare equal. The text they
        // enclosed is upper-cased like any other identifier.
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '"' || c == '`') continue;
        // Only ASCII a..z are upper-cased; other bytes, such as UTF-8 Cyrillic outside literals,
        // pass through unchanged.
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // Once spaces are gone, FOR EACH ROW reads as FOREACHROW. Each pass searches from the start
    // again, so every occurrence is erased.
    for (std::size_t at; (at = out.find("FOREACHROW")) != std::string::npos;) out.erase(at, 10);
    return out;
}

// Same layout as ExpectedTable, but the definitions are the raw stored text, not yet
// canonicalised.
struct StoredTable {
    std::vector<std::pair<std::string, std::string>> columns;
    std::vector<std::string> constraints;
};

// Splits a stored CREATE TABLE into its column definitions and table constraints. Columns added
// later by ALTER TABLE appear in the stored text too, in their place at the end.
StoredTable parseCreateTable(const std::string& sql) {
    // The first '(' opens the column list and the last ')' closes it, so anything after the list
    // stays outside the parsed parts.
    const std::size_t open = sql.find('(');
    const std::size_t close = sql.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        throw std::invalid_argument("not a CREATE TABLE: " + sql);
    }
    // Starts with one empty part so the first character has somewhere to go; each top-level comma
    // opens a new one.
    std::vector<std::string> parts(1);
    // Commas nested inside parentheses do not split. For example, "a INTEGER, CHECK(a IN (0, 1))"
    // yields two parts, not three, because the inner comma sits at depth 2.
    int depth = 0;
    bool inLiteral = false;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = sql[i];
        // Inside a literal, commas and parentheses are ignored, so a default such as 'a,b' or a
        // message containing ')' cannot split a part or upset the depth.
        if (c == '\'') inLiteral = !inLiteral;
        if (!inLiteral) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0) {
                parts.emplace_back();
                continue;
            }
        }
        parts.back() += c;
    }
    StoredTable table;
    for (const auto& raw : parts) {
        // Trims each part, since definitions in the stored text usually follow a comma and a space
        // or a line break.
        const std::size_t begin = raw.find_first_not_of(" \n\t\r");
        const std::size_t end = raw.find_last_not_of(" \n\t\r");
        const std::string part = raw.substr(begin, end - begin + 1);
        // The first word, cut at white space or '(', is canonicalised. So "PRIMARY KEY (prefix,
        // year)" gives PRIMARY and "check(x)" gives CHECK, whatever the case.
        const std::string head = canonical(part.substr(0, part.find_first_of(" \n\t\r(")));
        // Parts starting with a constraint keyword go to constraints, kept as raw text in order.
        // Everything else is taken as a column.
        if (head == "PRIMARY" || head == "UNIQUE" || head == "CHECK" || head == "FOREIGN" || head == "CONSTRAINT") {
            table.constraints.push_back(part);
            continue;
        }
        // The name ends at the first white space. The rest is the definition, or empty when there
        // is none, as with last_sold_at in products.
        const std::size_t gap = part.find_first_of(" \n\t\r");
        std::string name = part.substr(0, gap);
        // Identifier quotes are stripped so the names match the unquoted ones in finalTables.
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '`'; }), name.end());
        table.columns.emplace_back(name, gap == std::string::npos ? "" : part.substr(gap + 1));
    }
    return table;
}

// The sql IS NOT NULL filter drops the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE
// constraints, which have no statement text. Only indexes made by CREATE INDEX stay, matching
// finalIndexes.
std::map<std::string, std::string> storedObjects(SqliteConnection& db, const char* type) {
    std::map<std::string, std::string> out;
    for (const auto& row : db.query("SELECT name, sql FROM sqlite_master WHERE type = ? AND sql IS NOT NULL", {type})) {
        // Values are canonicalised here, so both sides of the later comparison have gone through
        // the same reduction.
        out[row["name"].text()] = canonical(row["sql"].text());
    }
    return out;
}

// The name lists come from sorted maps, so one comparison reports every missing or extra object.
// After that, only names present on both sides have their statements compared, which keeps each
// difference from being reported twice.
void expectSameObjects(const std::map<std::string, std::string>& stored,
                       const std::map<std::string, std::string>& expected, const char* what) {
    std::vector<std::string> storedNames, expectedNames;
    for (const auto& entry : stored) storedNames.push_back(entry.first);
    for (const auto& entry : expected) expectedNames.push_back(entry.first);
    EXPECT_EQ(storedNames, expectedNames) << what;
    for (const auto& [name, sql] : expected) {
        if (const auto it = stored.find(name); it != stored.end()) {
            EXPECT_EQ(it->second, sql) << name;
        }
    }
}

// What an upgraded older file may show differently from a new one.
struct Allowances {
    // Tables whose column order differs, with the order expected there.
    std::map<std::string, std::vector<std::string>> columnOrder;
    // Unique indexes that a file with shared values does not get.
    std::set<std::string> absentIndexes;
};

// Checks the table names, then each table's column order, definitions and constraints, then the
// indexes, the triggers and the absence of views. The default Allowances let nothing differ.
void expectFinalSchema(SqliteConnection& db, const Allowances& allowances = {}) {
    std::vector<std::string> expectedNames;
    for (const auto& table : finalTables()) expectedNames.push_back(table.name);
    // Sorted so the check does not depend on the order of entries in finalTables.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(tableNames(db), expectedNames);

    for (const ExpectedTable& expected : finalTables()) {
        SCOPED_TRACE(expected.name);
        // Bound as a parameter, so the table name is never spliced into the SQL; a missing table
        // gives empty text.
        const std::string sql =
            db.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {expected.name}).text();
        if (sql.empty()) continue;  // already reported by the name list
        const StoredTable stored = parseCreateTable(sql);

        // The default order is the physical order in finalTables. An allowance replaces the whole
        // list for that table.
        std::vector<std::string> order;
        for (const auto& column : expected.columns) order.push_back(column.first);
        if (const auto it = allowances.columnOrder.find(expected.name); it != allowances.columnOrder.end()) {
            order = it->second;
        }
        std::vector<std::string> storedOrder;
        for (const auto& column : stored.columns) storedOrder.push_back(column.first);
        EXPECT_EQ(storedOrder, order);
        std::vector<std::string> pragmaOrder;
        for (const auto& row : db.query("SELECT name FROM pragma_table_xinfo(?) ORDER BY cid", {expected.name})) {
            pragmaOrder.push_back(row["name"].text());
        }
        EXPECT_EQ(pragmaOrder, storedOrder) << "stored text and the table's columns disagree";

        // Each expected column is looked up by name, so a wrong order does not cascade into
        // definition failures.
        for (const auto& [column, definition] : expected.columns) {
            const auto found = std::find_if(stored.columns.begin(), stored.columns.end(),
                                            [&](const auto& c) { return c.first == column; });
            if (found == stored.columns.end()) continue;  // already reported by the order
            // The stored definition goes into the message too, so a failure shows the exact text
            // found.
            EXPECT_EQ(canonical(found->second), canonical(definition)) << column << ": " << found->second;
        }
        // Constraints are compared as ordered lists of canonical text; for most tables both lists
        // are empty.
        std::vector<std::string> storedConstraints;
        for (const auto& c : stored.constraints) storedConstraints.push_back(canonical(c));
        std::vector<std::string> expectedConstraints;
        for (const auto& c : expected.constraints) expectedConstraints.push_back(canonical(c));
        EXPECT_EQ(storedConstraints, expectedConstraints);
    }

    // An allowed-absent index is removed from the expected side only. If it does exist in the
    // file, the name comparison still fails.
    std::map<std::string, std::string> indexes;
    for (const auto& [name, sql] : finalIndexes()) {
        if (!allowances.absentIndexes.count(name)) indexes[name] = canonical(sql);
    }
    expectSameObjects(storedObjects(db, "index"), indexes, "indexes");
    std::map<std::string, std::string> triggers;
    for (const auto& [name, sql] : finalTriggers()) triggers[name] = canonical(sql);
    expectSameObjects(storedObjects(db, "trigger"), triggers, "triggers");
    // Views are checked by type alone; the schema expects none.
    EXPECT_TRUE(storedObjects(db, "view").empty());
}

// Reuses the late-migration fixture for its temporary directory, its connection and its query
// helpers.
class FinalSchemaTest : public LateMigrationTest {};

TEST_F(FinalSchemaTest, ANewDatabaseHasExactlyTheTablesColumnsIndexesAndTriggersOfTheCurrentFormat) {
    // Builds a fresh database at version 18, the last registry version.
    openAt(18);

    EXPECT_EQ(userVersion(), 18);
    expectFinalSchema(db());
    // The explicit count of 35 catches finalTables and the database losing a table together, which
    // the name comparison alone would pass.
    EXPECT_EQ(tableNames(db()).size(), 35u);
    // The restore log appears only after a first restore, so a new file must not have it.
    EXPECT_FALSE(db().queryOne("SELECT 1 FROM sqlite_master WHERE name = 'restore_log'"));
    EXPECT_TRUE(db().scalar("PRAGMA foreign_key_check").isNull());
}

TEST_F(FinalSchemaTest, TheLateMigrationsAreRecordedWithTheirNamesAndFingerprints) {
    openAt(18);

    // Versions 8 to 18, each with the name and fingerprint expected both in the file and in the
    // registry.
    const std::vector<std::tuple<int, std::string, std::string>> expected = {
        {8, "expenses_and_price_history", "0bca1443ad0af340"},
        {9, "batch_history_survives_delete", "732c921c1186dfd9"},
        {10, "stores_and_warehouses", "6c1e0c98b150ad4a"},
        {11, "tax_module_foundation", "d48656b7efd378ed"},
        {12, "discounts_and_split_payment", "1419c310c55cf914"},
        {13, "customers_and_credit_sales", "b9f1cc60957913ee"},
        {14, "warehouse_documents", "7ea75952484ce81e"},
        {15, "product_last_sold", "55e8688ff3b4800b"},
        {16, "stock_journal_index", "818a89df6d0f0851"},
        {17, "product_changes", "b84333801dc83a14"},
        {18, "product_changes_on_conflict", "c70d63ce27ab2b57"},
    };
    // Rows come back in version order, so index i lines up with expected[i].
    const auto recorded =
        rows("SELECT version, name, fingerprint FROM schema_migrations WHERE version >= 8 ORDER BY version");
    // Stops the test before the loop if the row count differs, so recorded[i] is never read past
    // its end.
    ASSERT_EQ(recorded.size(), expected.size());
    const MigrationList registry = migrationRegistry();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [version, name, fingerprint] = expected[i];
        SCOPED_TRACE(version);
        EXPECT_EQ(recorded[i]["version"].toInt(), version);
        EXPECT_EQ(recorded[i]["name"].text(), name);
        EXPECT_EQ(recorded[i]["fingerprint"].text(), fingerprint);
        // The registry holds version v at index v - 1, as the registry test checks; at() throws if
        // the registry is shorter.
        const auto& migration = *registry.at(static_cast<std::size_t>(version - 1));
        EXPECT_EQ(migration.version(), version);
        EXPECT_EQ(migration.name(), name);
        EXPECT_EQ(migration.fingerprint(), fingerprint);
    }
}

// Each case builds an old-format file, upgrades it to 18, and must reach the same schema, up to
// the listed allowances.
TEST_F(FinalSchemaTest, FilesOfTheOldestReleasesUpgradeToTheSameSchema) {
    struct Case {
        const char* label;
        void (*make)(const std::string&);
        Allowances allowances;
    };
    const std::vector<Case> cases = {
        // Shared barcodes and PINs leave both unique indexes out for good.
        {"release 1.3.0", makeVersion0Database, {{}, {"idx_products_barcode_unique", "idx_employees_pin_unique"}}},
        // Employees of the earliest release got their permissions at the end.
        {"earliest release",
         makeEarliestVersion0Database,
         {{{"employees", {"id", "name", "pin", "role", "archived", "created_at", "permissions"}}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own file, named after its label, inside the fixture's directory.
        const std::string path = dir_.file(std::string(c.label) + ".db");
        c.make(path);
        // A separate connection on the case's file; the fixture's own connection is not used here.
        SqliteConnection db(path);
        upgradeTo(db, 18);

        EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), 18);
        // The allowances carry the known differences for that release: a different column order,
        // or missing unique indexes.
        expectFinalSchema(db, c.allowances);
        for (const auto& index : c.allowances.absentIndexes) {
            // Each missing unique index must be matched by at least one integrity issue of the
            // matching kind, duplicate_barcode or duplicate_pin.
            const char* kind = index == "idx_products_barcode_unique" ? "duplicate_barcode" : "duplicate_pin";
            EXPECT_GT(db.scalar("SELECT COUNT(*) FROM integrity_issues WHERE kind = ?", {kind}).toInt(), 0) << kind;
        }
    }
}

// Starts from a version-7 file with sample data and checks that each later migration filled its
// new tables and columns from the rows already there.
TEST_F(FinalSchemaTest, AVersion7FileWithDataComesOutAtVersion18WithItsRowsCarriedOver) {
    const std::string path = dir_.file("v7.db");
    makeDatabaseAtVersion(path, 7);
    db_ = std::make_unique<SqliteConnection>(path);
    // Captured before migrating, so the seeded prices can be compared with the original products
    // row by row.
    const auto productsBefore = rows("SELECT id, name, price_minor, created_at FROM products ORDER BY id");
    ASSERT_EQ(productsBefore.size(), 7u);

    // Moves the fixture's connection on from 7 to 18.
    migrateTo(18);

    EXPECT_EQ(userVersion(), 18);
    // One schema_migrations row per version, 1 through 18, including those applied before the
    // upgrade.
    EXPECT_EQ(count("SELECT COUNT(*) FROM schema_migrations"), 18);
    // One first price per product, archived ones included, at the price it had.
    const auto prices = rows("SELECT * FROM product_prices ORDER BY product_id");
    // One price row per product, and both queries sort by product id, so index i pairs each price
    // with its product.
    ASSERT_EQ(prices.size(), productsBefore.size());
    for (std::size_t i = 0; i < prices.size(); ++i) {
        SCOPED_TRACE(productsBefore[i]["name"].text());
        EXPECT_EQ(prices[i]["product_id"], productsBefore[i]["id"]);
        EXPECT_EQ(prices[i]["price_minor"], productsBefore[i]["price_minor"]);
        // The first price starts and counts as applied at the product's creation time, not at the
        // time of the upgrade.
        EXPECT_EQ(prices[i]["starts_at"], productsBefore[i]["created_at"]);
        EXPECT_EQ(prices[i]["applied_at"], productsBefore[i]["created_at"]);
        EXPECT_EQ(prices[i]["reason"].text(), "Цена на момент перехода на историю цен");
    }
    // count() returns the first column of the first row, so here it reads product 1's seeded
    // price_minor rather than a row count.
    EXPECT_EQ(count("SELECT price_minor FROM product_prices WHERE product_id = 1"), 1235);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 12);

    // The opening batches now carry their product's name and belong to the main warehouse.
    const auto batches =
        rows("SELECT product_id, product_name, qty_left, warehouse_id FROM stock_batches ORDER BY product_id");
    // Four batches, one each for products 1, 4, 5 and 7, sorted by product id to line up with
    // named.
    ASSERT_EQ(batches.size(), 4u);
    const std::vector<std::pair<int, std::string>> named = {{1, "Молоко"}, {4, "Сыр"}, {5, "Соль"}, {7, "Сахар"}};
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(batches[i]["product_id"].toInt(), named[i].first);
        EXPECT_EQ(batches[i]["product_name"].text(), named[i].second);
        EXPECT_EQ(batches[i]["warehouse_id"].toInt(), 1);
    }

    // The shop's name from its settings names organisation and store 1.
    EXPECT_EQ(db().scalar("SELECT name FROM organizations WHERE id = 1").text(), "Продукты у дома");
    EXPECT_EQ(db().scalar("SELECT name FROM stores WHERE id = 1").text(), "Продукты у дома");
    EXPECT_EQ(db().scalar("SELECT name FROM warehouses WHERE id = 1").text(), "Основной склад");
    EXPECT_EQ(db().scalar("SELECT name FROM cash_registers WHERE id = 1").text(), "Касса 1");
    // Each query counts rows that do not point at id 1, so any row the upgrade left outside the
    // first store, register, warehouse or organisation makes it non-zero.
    for (const char* check : {"SELECT COUNT(*) FROM sales WHERE store_id <> 1 OR cash_register_id <> 1",
                              "SELECT COUNT(*) FROM documents WHERE store_id <> 1 OR warehouse_id <> 1",
                              "SELECT COUNT(*) FROM stock_movements WHERE warehouse_id <> 1",
                              "SELECT COUNT(*) FROM cash_movements WHERE store_id <> 1",
                              "SELECT COUNT(*) FROM shifts WHERE store_id <> 1 OR cash_register_id <> 1",
                              "SELECT COUNT(*) FROM products WHERE organization_id <> 1"}) {
        EXPECT_EQ(count(check), 0) << check;
    }

    // The cash receipt was all cash, the card receipt all cashless.
    const auto sales = rows("SELECT id, cash_minor, cashless_minor, credit_minor, customer_id FROM sales ORDER BY id");
    ASSERT_EQ(sales.size(), 2u);
    // Sale 1 puts its whole 9234 into cash_minor; sale 2 puts 40000 into cashless_minor.
    EXPECT_EQ(sales[0]["cash_minor"].toInt(), 9234);
    EXPECT_EQ(sales[0]["cashless_minor"].toInt(), 0);
    EXPECT_EQ(sales[1]["cash_minor"].toInt(), 0);
    EXPECT_EQ(sales[1]["cashless_minor"].toInt(), 40000);
    // Neither old sale gets credit or a customer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE credit_minor = 0 AND customer_id IS NULL"), 2);

    EXPECT_EQ(count("SELECT COUNT(*) FROM tax_configs"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tax_profile WHERE id = 1 AND tax_regime = 'none'"), 1);
    // Customers start switched off, with value "0", in an upgraded file.
    EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'customers_enabled'").text(), "0");
    EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Продукты у дома");
    // Old document lines start with received_qty 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM document_items WHERE received_qty <> 0"), 0);

    // This file needs the same allowance as release 1.3.0: both unique indexes absent.
    expectFinalSchema(db(), {{}, {"idx_products_barcode_unique", "idx_employees_pin_unique"}});
}

// With foreign keys on, checks what each ON DELETE rule does: which deletes are refused, which
// cascade, and which leave a null reference. The expense row relies on expense category 1 already
// existing in a new file, or the insert would be rejected.
TEST_F(FinalSchemaTest, DeletingRowsKeepsHistoryWhereTheFormatSaysSo) {
    openAt(18);
    db().exec(
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO employees (id, name, pin) VALUES (1, 'Анна', 'h1'), (2, 'Борис', 'h2');"
        "INSERT INTO products (id, name, price_minor) VALUES (1, 'Сыр', 12345);"
        "INSERT INTO product_prices (product_id, price_minor) VALUES (1, 12345);"
        "INSERT INTO shifts (id, employee_id) VALUES (1, 1);"
        "INSERT INTO sales (id, total_minor, employee_id, shift_id) VALUES (1, 12345, 2, 1);"
        "INSERT INTO sale_items (sale_id, product_id, name, price_minor, qty) VALUES (1, 1, 'Сыр', 12345, 1);"
        "INSERT INTO stock_movements (product_id, product_name, type, qty) VALUES (1, 'Сыр', 'sale', -1);"
        "INSERT INTO stock_batches (product_id, product_name, qty, qty_left) VALUES (1, 'Сыр', 1, 0);"
        "INSERT INTO documents (id, type) VALUES (1, 'receipt');"
        "INSERT INTO document_items (document_id, product_id, name, qty) VALUES (1, 1, 'Сыр', 1);"
        "INSERT INTO expenses (category_id, amount_minor, employee_id) VALUES (1, 5000, 2);");

    // The generated column gives 12345 / 100.0 = 123.45.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT price FROM products WHERE id = 1").real(), 123.45);
    // The stock journal holds the product until its movements let go of it.
    EXPECT_THROW(db().exec("DELETE FROM products WHERE id = 1"), SqliteError);
    // stock_movements_no_edit guards qty, type, ref_type, ref_id and created_at, not product_id,
    // so this update is allowed.
    db().exec("UPDATE stock_movements SET product_id = NULL WHERE product_id = 1");
    // With no movement left pointing at it, the delete goes through: product_prices cascades, and
    // the other references are set to null.
    db().exec("DELETE FROM products WHERE id = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices"), 0);
    // Each of these tables had one row for product 1, and each keeps it with a null product_id.
    // stock_movements was cleared by hand above.
    for (const char* table : {"sale_items", "stock_batches", "document_items", "stock_movements"}) {
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE product_id IS NULL"), 1) << table;
    }

    // A cashier with a shift stays; one with only sales and expenses leaves them unnamed.
    EXPECT_THROW(db().exec("DELETE FROM employees WHERE id = 1"), SqliteError);
    // Employee 2 is referenced only by SET NULL columns, so the delete succeeds and both rows
    // stay.
    db().exec("DELETE FROM employees WHERE id = 2");
    EXPECT_TRUE(db().scalar("SELECT employee_id FROM sales WHERE id = 1").isNull());
    EXPECT_TRUE(db().scalar("SELECT employee_id FROM expenses").isNull());

    // A receipt with a return stays; without one it goes with its lines.
    db().exec("INSERT INTO sale_returns (id, sale_id) VALUES (1, 1)");
    // sale_returns points at sales with ON DELETE RESTRICT, so the receipt cannot go while the
    // return exists.
    EXPECT_THROW(db().exec("DELETE FROM sales WHERE id = 1"), SqliteError);
    db().exec("DELETE FROM sale_returns WHERE id = 1");
    // With the return gone, the sale deletes and its lines cascade away.
    db().exec("DELETE FROM sales WHERE id = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items"), 0);
}

}  // namespace
}  // namespace kavro::test
