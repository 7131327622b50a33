#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "ui/core/platform/platform_services.h"
#include "ui/core/registry/service_registry.h"
#include "ui/startup_progress.h"

namespace kavro {

class AdminViewModel;
class BackgroundReads;
class CustomersViewModel;
class DatabaseService;
class FinanceViewModel;
class FormPrintService;
class IntegrityCheckAside;
class InventoryViewModel;
class KavroRepository;
class LabelPrintService;
class PosViewModel;
class PrintingService;
class ReceiptService;
class ReportDocumentService;
class ReportDeliveryService;
class ReportsViewModel;
class SessionViewModel;
class SuppliersViewModel;
class UpdateInstaller;
class UpdateService;
class UpdateViewModel;
class TaxesViewModel;
class StockViewModel;

// Owns the long-lived objects that start-up makes, each exactly once, and provides them to the
// screens by type. They are destroyed in the reverse order of making, so a start-up that fails
// half-way stops whatever it had already started.
class AppObjects {
public:
    // A first load of a view model that failed, with the step it belongs to.
    using LoadFailed = std::function<void(const std::exception_ptr& error, const std::string& step)>;

    // Makes everything in start-up order; `progress` always names the step under way, so a
    // caller catching the error knows where it happened and which database file was meant. The
    // database is opened (and upgraded, telling each part) through progress.runAside, off the UI
    // thread. The view models that hold data start their first loads off the UI thread; a failure
    // of one of them arrives later, at `loadFailed`.
    static std::unique_ptr<AppObjects> create(const PlatformServices& platform, StartupProgress& progress,
                                              LoadFailed loadFailed);

    ~AppObjects();
    AppObjects(const AppObjects&) = delete;
    AppObjects& operator=(const AppObjects&) = delete;

    ServiceRegistry& registry() { return registry_; }

private:
    AppObjects() = default;

    std::unique_ptr<DatabaseService> database_;
    // Reads off the UI thread; after the database, so its worker stops before the file closes.
    std::unique_ptr<BackgroundReads> reads_;
    // The late check of a large file for damage, on a thread of its own; stopped before the file closes.
    std::unique_ptr<IntegrityCheckAside> integrityCheck_;
    std::unique_ptr<KavroRepository> repository_;
    std::unique_ptr<PrintingService> printing_;
    std::unique_ptr<ReceiptService> receipts_;
    std::unique_ptr<LabelPrintService> labels_;
    std::unique_ptr<ReportDocumentService> reportDocuments_;
    std::unique_ptr<FormPrintService> forms_;
    std::unique_ptr<ReportDeliveryService> delivery_;
    // The view models that hold data, each loading as soon as it is made.
    std::unique_ptr<InventoryViewModel> inventory_;
    std::unique_ptr<ReportsViewModel> reports_;
    std::unique_ptr<AdminViewModel> admin_;
    std::unique_ptr<FinanceViewModel> finance_;
    std::unique_ptr<TaxesViewModel> taxes_;
    std::unique_ptr<SessionViewModel> session_;
    std::unique_ptr<PosViewModel> pos_;
    std::unique_ptr<SuppliersViewModel> suppliers_;
    std::unique_ptr<CustomersViewModel> customers_;
    std::unique_ptr<UpdateInstaller> updateInstaller_;
    std::unique_ptr<UpdateService> update_;
    std::unique_ptr<UpdateViewModel> updates_;
    std::unique_ptr<StockViewModel> stock_;
    ServiceRegistry registry_;
};

}  // namespace kavro
