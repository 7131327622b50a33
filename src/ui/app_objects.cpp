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
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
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

std::unique_ptr<AppObjects> AppObjects::create(const PlatformServices& platform, StartupProgress& progress) {
    std::string& step = progress.step;
    step = "PlatformServices";
    if (platform.directories == nullptr || platform.printing == nullptr || platform.urls == nullptr) {
        throw std::invalid_argument("The host did not register every platform service");
    }
    std::unique_ptr<AppObjects> objects(new AppObjects);

    step = "DatabaseService::open";
    const std::string supportDirectory = platform.directories->applicationSupportDirectory();
    progress.databasePath = DatabaseService::filePathFor(supportDirectory);
    objects->database_ = DatabaseService::open(supportDirectory, platform.directories->homeDirectory());
    step = "BackgroundReads";
    objects->reads_ = std::make_unique<BackgroundReads>(*objects->database_);
    step = "KavroRepository";
    objects->repository_ = std::make_unique<KavroRepository>(*objects->database_);
    step = "PrintingService";
    objects->printing_ = std::make_unique<PrintingService>(*platform.printing);
    objects->receipts_ = std::make_unique<ReceiptService>(*objects->printing_);
    objects->labels_ = std::make_unique<LabelPrintService>(*objects->printing_);
    objects->reportDocuments_ = std::make_unique<ReportDocumentService>(*objects->printing_);
    objects->forms_ = std::make_unique<FormPrintService>(*objects->printing_);

    step = "ReportDeliveryService";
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

    // The view models that hold data load at once, before the first frame.
    step = "InventoryViewModel::load";
    objects->inventory_ = std::make_unique<InventoryViewModel>(*objects->repository_);
    objects->inventory_->load();

    step = "ReportsViewModel::load";
    InventoryViewModel& inventory = *objects->inventory_;
    objects->reports_ = std::make_unique<ReportsViewModel>(*objects->repository_, [&inventory] { inventory.load(); });
    objects->reports_->load();

    step = "AdminViewModel::load";
    objects->admin_ = std::make_unique<AdminViewModel>(*objects->repository_);
    objects->admin_->load();

    step = "FinanceViewModel::load";
    objects->finance_ = std::make_unique<FinanceViewModel>(*objects->repository_, *objects->reads_);
    objects->finance_->load();

    step = "TaxesViewModel::load";
    objects->taxes_ = std::make_unique<TaxesViewModel>(*objects->repository_, *objects->reads_);
    objects->taxes_->load();
    step = "StockViewModel::load";
    objects->stock_ = std::make_unique<StockViewModel>(*objects->repository_, *objects->reads_);
    objects->stock_->load();

    step = "SessionViewModel";
    objects->session_ = std::make_unique<SessionViewModel>(*objects->repository_);
    step = "PosViewModel";
    objects->pos_ = std::make_unique<PosViewModel>(*objects->repository_, *objects->inventory_);

    step = "SuppliersViewModel::load";
    objects->suppliers_ = std::make_unique<SuppliersViewModel>(*objects->repository_, *objects->reads_);
    objects->suppliers_->load();
    // Loaded when its page opens: the module is off in most shops.
    objects->customers_ = std::make_unique<CustomersViewModel>(*objects->repository_, *objects->reads_);

    step = "SessionViewModel::initialize";
    objects->session_->initialize();

    step = "UpdateService";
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
    // A file too large to check before its first write is checked now, off the UI thread (after
    // the loads queued above); damage stops every later write with the sentence saying what to do.
    if (!objects->database_->checkedAtOpen()) {
        DatabaseService& database = *objects->database_;
        const int file = database.replacedFile();
        objects->reads_->run(
            objects->reads_.get(), [&database](KavroRepository&) { return database.checkIntegrity(); },
            [&database, file](const std::string& sentence) { database.refuseWrites(sentence, file); });
    }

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
