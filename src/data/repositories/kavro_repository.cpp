/*
 * Builds every topic object over one DatabaseService and owns them for the repository's lifetime.
 * Members are initialised in the order the header declares them, not the order written below, so a
 * topic may take references only to members declared above it: expenses_, for instance, receives
 * shifts_ and reports_, both declared earlier. Destruction runs in the reverse order, so each
 * topic goes before the services and topics it holds references to.
 */
#include "data/repositories/kavro_repository.h"

#include "data/audit/audit_service.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/export/sales_export_repository.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"

namespace kavro {

// The audit, costing and tax services get the database's connection provider, while the topics get
// the DatabaseService itself.
KavroRepository::KavroRepository(DatabaseService& database)
    : database_(database),
      audit_(std::make_unique<AuditService>(database.connectionProvider())),
      costing_(std::make_unique<CostingService>(database.connectionProvider())),
      steps_(std::make_unique<SharedSteps>(database)),
      settings_(std::make_unique<SettingsRepository>(database, *audit_)),
      stores_(std::make_unique<StoresRepository>(database, *steps_, *settings_, *audit_)),
      backups_(std::make_unique<BackupsRepository>(database, *audit_)),
      products_(std::make_unique<ProductsRepository>(database, *steps_, *audit_, *costing_)),
      stockIntegrity_(std::make_unique<StockIntegrityRepository>(database, *steps_, *audit_, *costing_)),
      shifts_(std::make_unique<ShiftsRepository>(database, *steps_, *audit_)),
      employees_(std::make_unique<EmployeesRepository>(database, *audit_, *shifts_)),
      sales_(std::make_unique<SalesRepository>(database, *steps_, *audit_, *costing_, *shifts_, *stores_, *settings_)),
      returns_(std::make_unique<ReturnsRepository>(database, *steps_, *audit_, *costing_, *sales_, *shifts_)),
      documents_(std::make_unique<DocumentsRepository>(database, *steps_, *audit_, *costing_)),
      suppliers_(std::make_unique<SuppliersRepository>(database, *steps_, *audit_, *shifts_)),
      customers_(std::make_unique<CustomersRepository>(database, *steps_, *audit_, *shifts_, *settings_)),
      tax_(std::make_unique<TaxService>(database.connectionProvider())),
      reports_(std::make_unique<ReportsRepository>(database)),
      controlReports_(std::make_unique<ControlReportRepository>(database, *reports_, *products_)),
      expenses_(std::make_unique<ExpensesRepository>(database, *steps_, *audit_, *shifts_, *reports_)),
      salesExport_(std::make_unique<SalesExportRepository>(database, *audit_)) {}

// Defaulted in this file, where every topic type is complete, because destroying a std::unique_ptr
// needs the complete type and the header only declares them.
KavroRepository::~KavroRepository() = default;

}  // namespace kavro
