#include "ui/app_objects.h"

#include <QCoreApplication>
#include <QProcess>
#include <stdexcept>
#include <string>

#include "data/db/program_settings.h"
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
#include "data/services/update/update_installer.h"
#include "data/services/update/update_service.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/url_opener.h"
#include "ui/core/widgets/kept_document_notice.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/integrity_check_aside.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/view_models/taxes_view_model.h"
#include "ui/view_models/update_view_model.h"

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
    const std::string homeDirectory = platform.directories->homeDirectory();
    progress.databasePath = DatabaseService::filePathFor(supportDirectory);
    // An upgrade of a large shop takes its time; the window goes on painting and says what it does.
    progress.runAside([&] {
        objects->database_ = DatabaseService::open(supportDirectory, homeDirectory, [&progress](const auto& step) {
            progress.tell(step.migration == 0 ? std::string("Обновляем базу данных: резервная копия…")
                                              : "Обновляем базу данных: шаг " + std::to_string(step.migration) +
                                                    " из " + std::to_string(step.migrations) + "…");
        });
    });
    progress.begin("BackgroundReads");
    objects->reads_ = std::make_unique<BackgroundReads>(*objects->database_);
    progress.begin("KavroRepository");
    objects->repository_ = std::make_unique<KavroRepository>(*objects->database_);
    progress.begin("PrintingService", "Готовим печать…");
    objects->printing_ = std::make_unique<PrintingService>(*platform.printing);
    platform.printing->setKeptNotice(&tellDocumentKept);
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

    progress.begin("FinanceViewModel::load");
    objects->finance_ = std::make_unique<FinanceViewModel>(repository, reads);
    objects->finance_->load(failedAt(progress.step));
    progress.begin("TaxesViewModel::load");
    objects->taxes_ = std::make_unique<TaxesViewModel>(repository, reads);
    objects->taxes_->load(failedAt(progress.step));
    // Loaded when its page opens: its figures hold a row per product.
    objects->stock_ = std::make_unique<StockViewModel>(repository, reads);

    progress.begin("SessionViewModel");
    objects->session_ = std::make_unique<SessionViewModel>(repository);
    progress.begin("PosViewModel");
    objects->pos_ = std::make_unique<PosViewModel>(repository, inventory);

    progress.begin("SuppliersViewModel::load");
    objects->suppliers_ = std::make_unique<SuppliersViewModel>(repository, reads);
    objects->suppliers_->load(failedAt(progress.step));
    // Loaded when its page opens: the module is off in most shops.
    objects->customers_ = std::make_unique<CustomersViewModel>(repository, reads);

    // Every write that changes a figure of the dashboard or the reports reloads them: a sale, a
    // cash movement, a shift close, a warehouse document or its cancel, a product saved, archived
    // or deleted, a supplier's or customer's payment, an expense.
    ReportsViewModel& reports = *objects->reports_;
    const auto reloadReports = [&reports] { reports.reloadSoon(); };
    QObject::connect(objects->pos_.get(), &PosViewModel::recorded, &reports, reloadReports);
    QObject::connect(objects->session_.get(), &SessionViewModel::shiftClosed, &reports, reloadReports);
    QObject::connect(objects->inventory_.get(), &InventoryViewModel::recorded, &reports, reloadReports);
    QObject::connect(objects->suppliers_.get(), &SuppliersViewModel::recorded, &reports, reloadReports);
    QObject::connect(objects->customers_.get(), &CustomersViewModel::recorded, &reports, reloadReports);
    QObject::connect(objects->finance_.get(), &FinanceViewModel::recorded, &reports, reloadReports);

    progress.begin("SessionViewModel::initialize");
    objects->session_->initialize();

    progress.begin("UpdateService");
    UpdateInstaller::Platform updatePlatform;
    updatePlatform.executablePath = QCoreApplication::applicationFilePath().toStdString();
    updatePlatform.processId = QCoreApplication::applicationPid();
    updatePlatform.startDetached = [](const std::string& program, const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments) list << QString::fromStdString(argument);
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
    updatePlatform.quit = [] { QCoreApplication::exit(0); };
    objects->updateInstaller_ = std::make_unique<UpdateInstaller>(std::move(updatePlatform));
    UpdateService::Options updateOptions;
    SqliteConnection& db = objects->database_->db();
    updateOptions.manifestUrl =
        QString::fromStdString(ProgramSettings::read(db, ProgramSettings::updateManifestUrlKey));
    updateOptions.defaultWebsite = ProgramSettings::read(db, ProgramSettings::websiteUrlKey);
    objects->update_ = std::make_unique<UpdateService>(std::move(updateOptions), *objects->updateInstaller_);
    objects->updates_ = std::make_unique<UpdateViewModel>(*objects->update_);
    // The first check goes on while the window is shown; its failure only sets the status.
    objects->updates_->check();
    objects->updates_->startPeriodicCheck();
    // A file too large to check before its first write is checked now, on a thread of its own
    // beside the loads, so that none of them waits for it; damage stops every later write with the
    // sentence saying what to do.
    if (!objects->database_->checkedAtOpen()) {
        DatabaseService& database = *objects->database_;
        SessionViewModel& session = *objects->session_;
        const int file = database.replacedFile();
        objects->integrityCheck_ =
            std::make_unique<IntegrityCheckAside>(database, [&database, &session, file](const std::string& sentence) {
                database.refuseWrites(sentence, file);
                session.recheckWrites();
            });
    }
    // The administrator may change the default PIN on the employees page too.
    QObject::connect(objects->admin_.get(), &AdminViewModel::changed, objects->session_.get(),
                     [&session = *objects->session_] { session.recheckDefaultPin(); });

    // A restore leaves every view model holding the previous file's data; the sale being rung up
    // names goods and stock of that file.
    QObject::connect(objects->admin_.get(), &AdminViewModel::databaseReplaced, objects->admin_.get(),
                     [&objects = *objects] {
                         objects.pos_->clear();
                         objects.session_->recheckEmployee();
                         objects.inventory_->load();
                         objects.reports_->load();
                         objects.stock_->load();
                         objects.suppliers_->load();
                         objects.customers_->load();
                         objects.finance_->load();
                         objects.taxes_->load();
                     });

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
    registry.provide(*objects->updates_);
    registry.provide(*objects->suppliers_);
    registry.provide(*objects->customers_);
    registry.provide(*objects->finance_);
    registry.provide(*objects->taxes_);
    registry.provide(*objects->stock_);
    registry.provide(*platform.directories);
    registry.provide(*platform.printing);
    registry.provide(*platform.urls);
    return objects;
}

}  // namespace kavro
