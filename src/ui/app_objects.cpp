#include "ui/app_objects.h"

#include <stdexcept>
#include <string>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/delivery/report_delivery_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "data/services/printing/report_document_service.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/url_opener.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

AppObjects::~AppObjects() = default;

std::unique_ptr<AppObjects> AppObjects::create(const PlatformServices& platform, StartupProgress& progress,
                                               LoadFailed loadFailed) {
    progress.begin("PlatformServices");
    if (platform.directories == nullptr || platform.printing == nullptr || platform.urls == nullptr) {
        throw std::invalid_argument("The host did not register every platform service");
    }
    std::unique_ptr<AppObjects> objects(new AppObjects);

    progress.begin("DatabaseService::open", "Открываем базу…");
    const std::string supportDirectory = platform.directories->applicationSupportDirectory();
    progress.databasePath = DatabaseService::filePathFor(supportDirectory);
    objects->database_ = DatabaseService::open(supportDirectory, platform.directories->homeDirectory());
    progress.begin("BackgroundReads");
    objects->reads_ = std::make_unique<BackgroundReads>(*objects->database_);
    progress.begin("KavroRepository");
    objects->repository_ = std::make_unique<KavroRepository>(*objects->database_);
    progress.begin("PrintingService", "Готовим печать…");
    objects->printing_ = std::make_unique<PrintingService>(*platform.printing);
    objects->receipts_ = std::make_unique<ReceiptService>(*objects->printing_);
    objects->labels_ = std::make_unique<LabelPrintService>(*objects->printing_);
    objects->reportDocuments_ = std::make_unique<ReportDocumentService>(*objects->printing_);
    objects->forms_ = std::make_unique<FormPrintService>(*objects->printing_);

    progress.begin("ReportDeliveryService", "Готовим рассылку отчётов…");
    KavroRepository& repository = *objects->repository_;
    const ReportDocumentService& documents = *objects->reportDocuments_;
    objects->delivery_ = std::make_unique<ReportDeliveryService>(
        repository.settings(),
        [&repository](Instant first, Instant last) { return repository.controlReports().controlReport(first, last); },
        [&documents](const ControlReport& report, const ReportSectionSet& sections,
                     const std::map<std::string, std::string>& settings) {
            return documents.buildReport(report, sections, settings);
        });
    // Its first check is queued, so it runs after start-up; a failed start-up destroys it first.
    objects->delivery_->start();

    // The view models that hold data start loading at once, off the UI thread: the login screen
    // does not wait for them, and their pages show that they are loading. The reports go last,
    // being the longest read by far.
    const auto failedAt = [loadFailed](const std::string& step) {
        return [loadFailed, step](std::exception_ptr error) {
            if (loadFailed) loadFailed(error, step);
        };
    };
    BackgroundReads& reads = *objects->reads_;
    progress.begin("InventoryViewModel::load", "Загружаем товары…");
    objects->inventory_ = std::make_unique<InventoryViewModel>(repository, reads);
    objects->inventory_->loadInBackground(failedAt(progress.step));

    progress.begin("ReportsViewModel", "Загружаем отчёты…");
    InventoryViewModel& inventory = *objects->inventory_;
    objects->reports_ = std::make_unique<ReportsViewModel>(repository, reads, [&inventory] { inventory.load(); });

    progress.begin("AdminViewModel::load", "Загружаем настройки…");
    objects->admin_ = std::make_unique<AdminViewModel>(repository, reads);
    objects->admin_->loadInBackground(failedAt(progress.step));

    progress.begin("ReportsViewModel::load");
    objects->reports_->load(failedAt(progress.step));

    progress.begin("SessionViewModel");
    objects->session_ = std::make_unique<SessionViewModel>(repository);
    progress.begin("PosViewModel");
    objects->pos_ = std::make_unique<PosViewModel>(repository, inventory);

    // What a sale, a cash movement or a shift close writes changes the figures of the reports.
    ReportsViewModel& reports = *objects->reports_;
    QObject::connect(objects->pos_.get(), &PosViewModel::recorded, &reports, [&reports] { reports.load(); });
    QObject::connect(objects->session_.get(), &SessionViewModel::shiftClosed, &reports, [&reports] { reports.load(); });

    progress.begin("SessionViewModel::initialize");
    objects->session_->initialize();

    ServiceRegistry& registry = objects->registry_;
    registry.provide(*objects->repository_);
    registry.provide(*objects->reads_);
    registry.provide(*objects->printing_);
    registry.provide(*objects->receipts_);
    registry.provide(*objects->labels_);
    registry.provide(*objects->reportDocuments_);
    registry.provide(*objects->forms_);
    registry.provide(*objects->delivery_);
    registry.provide(*objects->session_);
    registry.provide(*objects->inventory_);
    registry.provide(*objects->pos_);
    registry.provide(*objects->reports_);
    registry.provide(*objects->admin_);
    registry.provide(*platform.directories);
    registry.provide(*platform.printing);
    registry.provide(*platform.urls);
    return objects;
}

}  // namespace kavro
