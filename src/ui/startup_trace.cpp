/*
 * Records start-up timings to the file named by KAVRO_STARTUP_TRACE, only when that variable is
 * set and non-empty. One instance, held in current and parented to the application, writes lines
 * stamped in clock nanoseconds: marks from note() and from an event filter that sees the first
 * expose and first paints; gaps from a prober thread timing how long a posted probe waits on the
 * UI thread; and resident memory read by the same thread. watch() polls every 20 ms. A painted
 * failure screen ends the trace at once. Otherwise, once the login screen (or, with
 * KAVRO_STARTUP_TRACE_PIN typed in, the shell) is painted and no background reads are pending, the
 * trace waits kSettleMs, writes the end figures and quits.
 */
#include "ui/startup_trace.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "ui/core/registry/service_registry.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

// Gaps shorter than a frame are not worth a line.
constexpr auto kGapWorthNoting = std::chrono::milliseconds(16);
// How long after the login screen is painted the PIN is sent: about the time a user takes to type it.
constexpr int kTypingMs = 500;
// How often the resident memory is read, and the change worth a line.
constexpr auto kRssEvery = std::chrono::milliseconds(10);
// 4096 kB, so a line needs a move of 4 MB.
constexpr std::int64_t kRssStepKb = 4096;
// How long the program goes on being measured once everything has arrived.
constexpr int kSettleMs = 1000;

// The only instance; the static entry points do nothing while it is null.
StartupTrace* current = nullptr;

// Counts since the clock's epoch, so stamps compare only within one trace.
std::int64_t nanoseconds(StartupTrace::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// A "Vm...:   1234 kB" line of /proc/self/status, in kB; 0 where there is none.
std::int64_t statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a starts-with test. atoll skips the blanks after the colon and
        // stops at " kB", so "VmRSS:   1234 kB" gives 1234.
        if (line.rfind(key + ":", 0) == 0) return std::atoll(line.c_str() + key.size() + 1);
    }
    return 0;
}

}  // namespace

void StartupTrace::startIfAsked() {
    const char* file = std::getenv("KAVRO_STARTUP_TRACE");
    // A second call does nothing.
    if (current != nullptr || file == nullptr || *file == '\0') return;
    const char* pin = std::getenv("KAVRO_STARTUP_TRACE_PIN");
    // Without a PIN nothing is typed, and arrival means the login screen.
    current = new StartupTrace(file, pin != nullptr ? pin : "");
}

void StartupTrace::watch(KavroApp& app) {
    if (current == nullptr) return;
    current->app_ = &app;
    // Parented to the trace, so it stops with it.
    auto* timer = new QTimer(current);
    QObject::connect(timer, &QTimer::timeout, current, [] { current->checkProgress(); });
    timer->start(20);
}

void StartupTrace::note(const char* event, const std::string& detail) {
    if (current != nullptr) current->mark(event, detail);
}

StartupTrace::StartupTrace(const std::string& file, std::string pin)
    : QObject(QCoreApplication::instance()), out_(file, std::ios::trunc), pin_(std::move(pin)) {
    mark("trace_started");
    QCoreApplication::instance()->installEventFilter(this);
    prober_ = std::thread([this] { probeLoop(); });
}

StartupTrace::~StartupTrace() {
    {
        // Set under the lock the prober waits on, so its predicate cannot miss the change before
        // join.
        std::lock_guard lock(probing_);
        stopping_ = true;
    }
    probeWake_.notify_all();
    prober_.join();
    if (current == this) current = nullptr;
}

void StartupTrace::write(const std::string& line) {
    std::lock_guard lock(writing_);
    // The UI thread and the prober both write, hence the lock; each line is flushed, so what was
    // written stays in the file even if the program ends abruptly.
    out_ << line << '\n';
    out_.flush();
}

void StartupTrace::mark(const char* event, const std::string& detail) {
    // For example "mark 123456789 building login".
    write("mark " + std::to_string(nanoseconds(Clock::now())) + " " + event + (detail.empty() ? "" : " " + detail));
}

void StartupTrace::probeLoop() {
    // The prober holds probing_ except while waiting; probeTaken needs it to set the flag.
    std::unique_lock lock(probing_);
    while (!stopping_) {
        probeTaken_ = false;
        const Clock::time_point posted = Clock::now();
        // Runs once the UI thread takes its posted events; the time it waits is the gap measured.
        QMetaObject::invokeMethod(
            this, [this, posted] { probeTaken(posted); }, Qt::QueuedConnection);
        // Meanwhile the resident memory, noted whenever it has moved by a few megabytes.
        while (!probeWake_.wait_for(lock, kRssEvery, [this] { return probeTaken_ || stopping_; })) noteRss();
        noteRss();
        // A 1 ms pause between probes, cut short only by stopping.
        probeWake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopping_; });
    }
}

void StartupTrace::noteRss() {
    const Clock::time_point now = Clock::now();
    // Called again right after a wake, so reads closer than kRssEvery are skipped.
    if (now - rssReadAt_ < kRssEvery) return;
    rssReadAt_ = now;
    const std::int64_t rss = statusKb("VmRSS");
    // With 100000 kB noted, 103000 writes nothing; 104200 is written and becomes the new base.
    if (std::abs(rss - rssNoted_) < kRssStepKb) return;
    rssNoted_ = rss;
    write("rss " + std::to_string(nanoseconds(now)) + " " + std::to_string(rss));
}

void StartupTrace::probeTaken(Clock::time_point posted) {
    const Clock::time_point now = Clock::now();
    // The first probe taken marks the first time the UI thread handled a posted event.
    if (!firstTurn_) {
        firstTurn_ = true;
        mark("first_turn");
    }
    // The line gives the post's stamp and the wait in nanoseconds, only above 16 ms.
    if (now - posted > kGapWorthNoting) {
        write("gap " + std::to_string(nanoseconds(posted)) + " " +
              std::to_string(nanoseconds(now) - nanoseconds(posted)));
    }
    {
        std::lock_guard lock(probing_);
        probeTaken_ = true;
    }
    probeWake_.notify_all();
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event) {
    // Only the first time a QWindow reports itself exposed.
    if (event->type() == QEvent::Expose && !windowExposed_) {
        if (auto* window = qobject_cast<QWindow*>(watched); window != nullptr && window->isExposed()) {
            windowExposed_ = true;
            mark("window_exposed");
        }
    } else if (event->type() == QEvent::Paint) {
        const QString name = watched->objectName();
        const auto first = [this](bool& seen, const char* what) {
            if (seen) return;
            seen = true;
            mark(what);
        };
        // Paints are told apart by object name, which each screen sets for itself.
        if (name == QLatin1String("kavroApp")) {
            first(windowPainted_, "window_painted");
        } else if (name == QLatin1String("loginView")) {
            // Checked here rather than in first(), so the memory line and the typing also happen
            // only once.
            if (!loginPainted_) {
                first(loginPainted_, "login_painted");
                write("rss_kb_at_login " + std::to_string(statusKb("VmRSS")));
                if (!pin_.empty()) QTimer::singleShot(kTypingMs, this, [this] { typePin(); });
            }
        } else if (name == QLatin1String("desktopShell")) {
            first(shellPainted_, "shell_painted");
        } else if (name == QLatin1String("startupFailure")) {
            first(failurePainted_, "failure_painted");
        }
    }
    // Only watches; every event passes on.
    return QObject::eventFilter(watched, event);
}

void StartupTrace::checkProgress() {
    // Does nothing before watch() or once finishing has begun.
    if (app_ == nullptr || finishing_) return;
    if (failurePainted_) {
        finish();
        return;
    }
    // Without a PIN the login screen is the goal; with one, the shell.
    const bool arrived = pin_.empty() ? loginPainted_ : shellPainted_;
    if (!arrived) return;
    ServiceRegistry* registry = nullptr;
    try {
        // registry() throws logic_error while the objects are not made or a failure has taken
        // them; the next tick tries again.
        registry = &app_->registry();
    } catch (const std::logic_error&) {
        return;
    }
    // A registry without BackgroundReads counts as nothing pending.
    if (const BackgroundReads* reads = registry->find<BackgroundReads>(); reads != nullptr && reads->pending() > 0) {
        return;
    }
    finishing_ = true;
    mark("loads_done");
    QTimer::singleShot(kSettleMs, this, [this] { finish(); });
}

void StartupTrace::typePin() {
    if (app_ == nullptr) return;
    // Found by object name; if either is missing, nothing is typed.
    auto* field = app_->findChild<QLineEdit*>(QStringLiteral("pinField"));
    auto* button = app_->findChild<QAbstractButton*>(QStringLiteral("loginButton"));
    if (field == nullptr || button == nullptr) return;
    field->setText(QString::fromStdString(pin_));
    mark("login_clicked");
    button->click();
}

void StartupTrace::finish() {
    finishing_ = true;
    // Start-up takes the window's events in loops of its own before the program's loop runs; an
    // end asked for then would be lost.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(20, this, [this] { finish(); });
        return;
    }
    mark("end");
    write("rss_kb_end " + std::to_string(statusKb("VmRSS")));
    // VmHWM is the peak resident size.
    write("rss_kb_peak " + std::to_string(statusKb("VmHWM")));
    QCoreApplication::quit();
}

}  // namespace kavro
