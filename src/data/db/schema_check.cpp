/*
 * Checks a database file against the table list of its schema version, by reading only.
 * knownTables filters kTables by the version that added each table. problem looks each of those
 * tables up with tableExists and returns the first missing one as a Russian phrase. From version 1
 * on, it also reads the highest schema_migrations row and throws SchemaTooNewException when that
 * row is above targetSchemaVersion.
 */
#include "data/db/schema_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/db/migration_runner.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Each table with the version whose migration created it; 0 for the tables of the oldest release.
// A migration that adds a table adds its row here (a test builds every version and compares).
struct AddedTable {
    int version;
    const char* name;
};

constexpr AddedTable kTables[] = {
    {0, "products"},
    {0, "sales"},
    {0, "sale_items"},
    {0, "documents"},
    {0, "document_items"},
    {0, "employees"},
    {0, "shifts"},
    {0, "cash_movements"},
    {0, "stock_movements"},
    {0, "settings"},
    {1, "suppliers"},
    {1, "schema_migrations"},
    {2, "integrity_issues"},
    {3, "audit_log"},
    {4, "document_numbers"},
    {5, "sale_returns"},
    {5, "sale_return_items"},
    {6, "stock_batches"},
    {6, "stock_batch_consumption"},
    {7, "supplier_payments"},
    {8, "expense_categories"},
    {8, "expenses"},
    {8, "product_prices"},
    {10, "organizations"},
    {10, "stores"},
    {10, "warehouses"},
    {10, "cash_registers"},
    {10, "employee_stores"},
    {11, "tax_profile"},
    {11, "tax_configs"},
    {11, "patents"},
    {11, "tax_payments"},
    {13, "customers"},
    {13, "customer_payments"},
    {17, "product_changes"},
};

}  // namespace

std::vector<std::string> SchemaCheck::knownTables(int version) {
    std::vector<std::string> tables;
    for (const AddedTable& table : kTables) {
        // Example: version 5 keeps 17 tables, the ten of version 0 plus suppliers,
        // schema_migrations, integrity_issues, audit_log, document_numbers, sale_returns and
        // sale_return_items.
        if (table.version <= version) tables.emplace_back(table.name);
    }
    return tables;
}

std::string SchemaCheck::problem(SqliteConnection& db, int version) {
    if (version < 0) return "неверная версия схемы " + std::to_string(version);
    for (const std::string& table : knownTables(version)) {
        if (!tableExists(db, table)) return "нет таблицы «" + table + "»";
    }
    // schema_migrations exists only from version 1, so older files skip this read; when toInt
    // yields no number, the check passes.
    if (version >= 1) {
        const auto newest = db.scalar("SELECT MAX(version) FROM schema_migrations").toInt();
        if (newest && *newest > targetSchemaVersion) {
            // The found version is clamped to INT_MAX before narrowing, so a huge stored number is
            // reported rather than wrapped.
            throw SchemaTooNewException(static_cast<int>(std::min<std::int64_t>(*newest, INT_MAX)),
                                        targetSchemaVersion);
        }
    }
    return {};
}

}  // namespace kavro
