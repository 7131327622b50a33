#include "ui/kavro_app.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/app_objects.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/features/auth/login_view.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

QWidget* makeLoadingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return page;
}

}  // namespace

KavroApp::KavroApp(std::unique_ptr<AppObjects> objects, QWidget* parent)
    : QWidget(parent), objects_(std::move(objects)) {
    setObjectName(QStringLiteral("kavroApp"));
    setWindowTitle(QStringLiteral("Kavro"));
    AppTheme::apply(*this);
    resize(1280, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&registry().get<SessionViewModel>(), &SessionViewModel::changed, this,
            [this] { guarded(this, [this] { showHome(); }); });
    showHome();
}

KavroApp::~KavroApp() {
    // The pages refer to the objects; they go first.
    delete home_;
}

ServiceRegistry& KavroApp::registry() { return objects_->registry(); }

void KavroApp::showHome() {
    const SessionViewModel& session = registry().get<SessionViewModel>();
    const Home wanted = session.loading() ? Home::loading : (session.employee() ? Home::shell : Home::login);
    if (wanted == shown_) return;

    QWidget* page = nullptr;
    switch (wanted) {
        case Home::loading:
            page = makeLoadingPage();
            break;
        case Home::login:
            page = new LoginView(registry());
            break;
        case Home::shell:
            page = new DesktopShell(registry());
            break;
        case Home::none:
            break;
    }
    // A message of the page left (a refused PIN, say) means nothing on the next one.
    clearMessage(this);
    // The old page may be the one whose action got us here: let it finish before it goes.
    discardLater(home_);
    home_ = page;
    shown_ = wanted;
    layout()->addWidget(page);
}

}  // namespace kavro
