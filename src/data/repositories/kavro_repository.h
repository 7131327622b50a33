#pragma once

#include <memory>

namespace kavro {

class AuditService;
class BackupsRepository;
class ControlReportRepository;
class CostingService;
class CustomersRepository;
class DatabaseService;
class DocumentsRepository;
class EmployeesRepository;
class ExpensesRepository;
class ProductsRepository;
class ReportsRepository;
class ReturnsRepository;
class SalesExportRepository;
class SalesRepository;
class SettingsRepository;
class SharedSteps;
class ShiftsRepository;
class StockIntegrityRepository;
class StoresRepository;
class SuppliersRepository;
class TaxService;

// The one object through which screens and document services read and change business data. It
// owns one object per topic (in src/data/repositories/<topic>/) and hands them out, for example
// repository.sales().createSale(...). A topic receives the shared steps and only the services and
// other topics it calls; a new topic is a folder with its class, a member here built after the
// topics it uses, and an accessor.
class KavroRepository {
public:
    explicit KavroRepository(DatabaseService& database);
    ~KavroRepository();
    KavroRepository(const KavroRepository&) = delete;
    KavroRepository& operator=(const KavroRepository&) = delete;

    DatabaseService& database() { return database_; }
    // The audit log: AuditService::list, record and setActor.
    AuditService& audit() { return *audit_; }
    // Stock batches and costing: receive and issue run inside the calling operation's transaction.
    CostingService& costing() { return *costing_; }

    SettingsRepository& settings() { return *settings_; }
    StoresRepository& stores() { return *stores_; }
    BackupsRepository& backups() { return *backups_; }
    ProductsRepository& products() { return *products_; }
    StockIntegrityRepository& stockIntegrity() { return *stockIntegrity_; }
    ShiftsRepository& shifts() { return *shifts_; }
    EmployeesRepository& employees() { return *employees_; }
    SalesRepository& sales() { return *sales_; }
    ReturnsRepository& returns() { return *returns_; }
    DocumentsRepository& documents() { return *documents_; }
    SuppliersRepository& suppliers() { return *suppliers_; }
    CustomersRepository& customers() { return *customers_; }
    TaxService& tax() { return *tax_; }
    ReportsRepository& reports() { return *reports_; }
    ControlReportRepository& controlReports() { return *controlReports_; }
    ExpensesRepository& expenses() { return *expenses_; }
    SalesExportRepository& salesExport() { return *salesExport_; }

private:
    DatabaseService& database_;
    std::unique_ptr<AuditService> audit_;
    std::unique_ptr<CostingService> costing_;
    std::unique_ptr<SharedSteps> steps_;
    // Each topic after the topics it is given.
    std::unique_ptr<SettingsRepository> settings_;
    std::unique_ptr<StoresRepository> stores_;
    std::unique_ptr<BackupsRepository> backups_;
    std::unique_ptr<ProductsRepository> products_;
    std::unique_ptr<StockIntegrityRepository> stockIntegrity_;
    std::unique_ptr<ShiftsRepository> shifts_;
    std::unique_ptr<EmployeesRepository> employees_;
    std::unique_ptr<SalesRepository> sales_;
    std::unique_ptr<ReturnsRepository> returns_;
    std::unique_ptr<DocumentsRepository> documents_;
    std::unique_ptr<SuppliersRepository> suppliers_;
    std::unique_ptr<CustomersRepository> customers_;
    std::unique_ptr<TaxService> tax_;
    std::unique_ptr<ReportsRepository> reports_;
    std::unique_ptr<ControlReportRepository> controlReports_;
    std::unique_ptr<ExpensesRepository> expenses_;
    std::unique_ptr<SalesExportRepository> salesExport_;
};

}  // namespace kavro
