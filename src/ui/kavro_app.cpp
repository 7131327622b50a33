#include "ui/kavro_app.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>
#include <thread>

#include "ui/app_objects.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/window_fit.h"
#include "ui/features/auth/login_view.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/startup_failure.h"
#include "ui/startup_trace.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// The smallest window the screens are laid out for.
constexpr QSize kLeastSize(360, 360);
// The size the window opens at where the screen has room for it.
constexpr QSize kWantedSize(1280, 800);

// How long the first frame may take to reach the screen before start-up goes on regardless.
constexpr int firstFrameWaitMs = 300;

QWidget* makeLoadingPage(QLabel*& text) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(240);
    text = new QLabel;
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setProperty("muted", true);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

}  // namespace

KavroApp::KavroApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kavroApp"));
    setWindowTitle(QStringLiteral("Kavro"));
    AppTheme::apply(*this);
    // The window's least size is its own, not its content's: a page that needs more scrolls or
    // gives way, and the window never grows past the screen because a cart filled up.
    setMinimumSize(kLeastSize);
    // As large as the screens are laid out for, but whole on a laptop's screen above its taskbar.
    resize(kWantedSize);
    keepWithinScreen(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showHome();
}

KavroApp::~KavroApp() {
    // The pages refer to the objects; they go first.
    delete home_;
}

void KavroApp::start(const PlatformServices& platform) {
    starting_ = true;
    progress_.shown = [this](const std::string& doing) {
        if (QThread::currentThread() == thread()) {
            showProgress(doing);
        } else {
            // Told by work running aside: the loop taking the window's events shows it.
            QMetaObject::invokeMethod(
                this, [this, doing] { setProgressText(doing); }, Qt::QueuedConnection);
        }
    };
    progress_.aside = [this](const std::function<void()>& work) { runAside(work); };
    try {
        objects_ =
            AppObjects::create(platform, progress_, [this](const std::exception_ptr& error, const std::string& step) {
                StartupProgress failed = progress_;
                failed.step = step;
                fail(error, failed);
            });
        progress_.begin("KavroApp");
        // A first load may have failed already, while a later step took the window's events.
        if (shown_ == Home::failure) objects_.reset();
        if (objects_)
            connect(&registry().get<SessionViewModel>(), &SessionViewModel::changed, this,
                    [this] { guarded(this, [this] { showHome(); }); });
        showHome();
    } catch (...) {
        // Whatever was made is gone by now, timers included: nothing runs behind this screen.
        objects_.reset();
        fail(std::current_exception(), progress_);
    }
    progress_.shown = nullptr;
    progress_.aside = nullptr;
    starting_ = false;
    // The window closed while the event loop was not running yet: the program ends as it starts.
    if (closedWhileStarting_)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

ServiceRegistry& KavroApp::registry() {
    if (!objects_) throw std::logic_error("KavroApp: start-up has not made the objects");
    return objects_->registry();
}

StartupFailure* KavroApp::failure() const {
    return shown_ == Home::failure ? static_cast<StartupFailure*>(home_) : nullptr;
}

QString KavroApp::progressText() const { return progressText_ != nullptr ? progressText_->text() : QString(); }

void KavroApp::closeEvent(QCloseEvent* event) {
    if (starting_) closedWhileStarting_ = true;
    QWidget::closeEvent(event);
}

void KavroApp::setProgressText(const std::string& doing) {
    if (progressText_ == nullptr) return;
    StartupTrace::note("progress", doing);
    progressText_->setText(QString::fromStdString(doing));
    emit progressChanged(progressText_->text());
}

void KavroApp::runAside(const std::function<void()>& work) {
    std::exception_ptr error;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        // Wakes the loop below.
        QMetaObject::invokeMethod(
            this, [] {}, Qt::QueuedConnection);
    });
    // Not an event loop of its own: a quit asked for meanwhile (the window closed) would end one
    // before the work is done. Closing is seen by closeEvent.
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker.join();
    // What the work told last may still wait in the queue; it comes before what follows the work.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (error) std::rethrow_exception(error);
}

void KavroApp::showProgress(const std::string& doing) {
    if (progressText_ == nullptr) return;
    setProgressText(doing);
    // The first step waits for the window to reach the screen; every step then paints at once,
    // since the step itself holds this thread.
    if (QWindow* window = windowHandle(); window != nullptr && isVisible() && !window->isExposed()) {
        QElapsedTimer waited;
        waited.start();
        while (!window->isExposed() && waited.elapsed() < firstFrameWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
    }
    QCoreApplication::processEvents();
    if (isVisible()) repaint();
}

void KavroApp::fail(const std::exception_ptr& error, const StartupProgress& progress) {
    if (shown_ == Home::failure) return;
    // The pages refer to the objects: they go at once (no page is in the middle of a call when a
    // load's failure arrives), the objects once the one reporting the failure has returned.
    if (objects_) {
        delete home_;
        home_ = nullptr;
        QMetaObject::invokeMethod(
            this, [this] { objects_.reset(); }, Qt::QueuedConnection);
    }
    setHome(new StartupFailure(error, progress), Home::failure);
}

void KavroApp::showHome() {
    if (shown_ == Home::failure) return;
    const SessionViewModel* session = objects_ ? &registry().get<SessionViewModel>() : nullptr;
    const Home wanted =
        session == nullptr || session->loading() ? Home::loading : (session->employee() ? Home::shell : Home::login);
    if (wanted == shown_) return;

    QWidget* page = nullptr;
    switch (wanted) {
        case Home::loading:
            page = makeLoadingPage(progressText_);
            break;
        case Home::login:
            StartupTrace::note("building", "login");
            page = new LoginView(registry());
            break;
        case Home::shell:
            StartupTrace::note("building", "shell");
            page = new DesktopShell(registry());
            break;
        case Home::none:
        case Home::failure:
            break;
    }
    setHome(page, wanted);
    StartupTrace::note("built");
}

void KavroApp::setHome(QWidget* page, Home kind) {
    if (shown_ == Home::loading && kind != Home::loading) progressText_ = nullptr;
    // A message of the page left (a refused PIN, say) means nothing on the next one.
    clearMessage(this);
    // The old page may be the one whose action got us here: let it finish before it goes.
    discardLater(home_);
    home_ = page;
    shown_ = kind;
    layout()->addWidget(page);
}

}  // namespace kavro
