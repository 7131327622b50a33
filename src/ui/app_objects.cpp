#include "ui/app_objects.h"

#include <stdexcept>
#include <string>

#include "data/repositories/kavro_repository.h"
#include "data/services/database_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/url_opener.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"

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
    objects->database_ = DatabaseService::open(supportDirectory);
    step = "KavroRepository";
    objects->repository_ = std::make_unique<KavroRepository>(*objects->database_);
    step = "PrintingService";
    objects->printing_ = std::make_unique<PrintingService>(*platform.printing);
    objects->receipts_ = std::make_unique<ReceiptService>(*objects->printing_);
    objects->labels_ = std::make_unique<LabelPrintService>(*objects->printing_);

    // The view models that hold data load at once, before the first frame.
    step = "ReportsViewModel::load";
    objects->reports_ = std::make_unique<ReportsViewModel>(*objects->repository_, nullptr);
    objects->reports_->load();

    step = "SessionViewModel";
    objects->session_ = std::make_unique<SessionViewModel>(*objects->repository_);

    step = "SessionViewModel::initialize";
    objects->session_->initialize();

    ServiceRegistry& registry = objects->registry_;
    registry.provide(*objects->repository_);
    registry.provide(*objects->printing_);
    registry.provide(*objects->receipts_);
    registry.provide(*objects->labels_);
    registry.provide(*objects->session_);
    registry.provide(*objects->reports_);
    registry.provide(*platform.directories);
    registry.provide(*platform.printing);
    registry.provide(*platform.urls);
    return objects;
}

}  // namespace kavro
