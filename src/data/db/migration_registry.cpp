/*
 * Builds the schema's migration list, one newly allocated object per version, in ascending order.
 * The list is returned by value holding unique_ptrs, so each call gives its caller sole ownership
 * of fresh objects. MigrationRunner's default argument calls it, then sorts the list again by
 * version and rejects a version registered twice, so the order here serves the reader rather than
 * the runner. Adding a version takes an include and a push_back here; the runner then treats it as
 * pending on any file whose user_version is below it.
 */
#include "data/db/migration_registry.h"

#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/migrations/m003_audit_log.h"
#include "data/db/migrations/m004_document_lifecycle.h"
#include "data/db/migrations/m005_partial_returns.h"
#include "data/db/migrations/m006_batches_and_costing.h"
#include "data/db/migrations/m007_suppliers_and_payables.h"
#include "data/db/migrations/m008_expenses_and_prices.h"
#include "data/db/migrations/m009_batch_history.h"
#include "data/db/migrations/m010_stores_and_warehouses.h"
#include "data/db/migrations/m011_tax_module.h"
#include "data/db/migrations/m012_discounts_and_split_payment.h"
#include "data/db/migrations/m013_customers.h"
#include "data/db/migrations/m014_warehouse_documents.h"
#include "data/db/migrations/m015_product_last_sold.h"
#include "data/db/migrations/m016_stock_journal_index.h"
#include "data/db/migrations/m017_product_changes.h"
#include "data/db/migrations/m018_product_changes_on_conflict.h"

namespace kavro {

// An empty list would make supportedVersion 0, and the runner would then refuse every file already
// at version 1 or above as too new.
MigrationList migrationRegistry() {
    MigrationList list;
    list.push_back(std::make_unique<M001Baseline>());
    list.push_back(std::make_unique<M002MoneyAndIntegrity>());
    list.push_back(std::make_unique<M003AuditLog>());
    list.push_back(std::make_unique<M004DocumentLifecycle>());
    list.push_back(std::make_unique<M005PartialReturns>());
    list.push_back(std::make_unique<M006BatchesAndCosting>());
    list.push_back(std::make_unique<M007SuppliersAndPayables>());
    list.push_back(std::make_unique<M008ExpensesAndPrices>());
    list.push_back(std::make_unique<M009BatchHistory>());
    list.push_back(std::make_unique<M010StoresAndWarehouses>());
    list.push_back(std::make_unique<M011TaxModule>());
    list.push_back(std::make_unique<M012DiscountsAndSplitPayment>());
    list.push_back(std::make_unique<M013Customers>());
    list.push_back(std::make_unique<M014WarehouseDocuments>());
    list.push_back(std::make_unique<M015ProductLastSold>());
    list.push_back(std::make_unique<M016StockJournalIndex>());
    list.push_back(std::make_unique<M017ProductChanges>());
    list.push_back(std::make_unique<M018ProductChangesOnConflict>());
    return list;
}

}  // namespace kavro
