/*
 * Helpers for UI tests of the application: draining Qt's event queue and waiting for background
 * reads, sending input either to widgets directly or through the window-system interface, and
 * checking what a widget shows. The UiTest fixture points HOME and XDG_DATA_HOME at a temporary
 * home, starts the window through kavro::main, waits for its loads and gives tests its registry
 * services and login steps. The key helpers end in settle, so a test sees the screen after the key
 * has had its effect.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <qpa/qwindowsysteminterface.h>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro::test {

// Runs objects queued with deleteLater first, then handles the events posted so far; processEvents
// does not wait for new ones.
void settleEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void settle() {
    settleEvents();
    // What the screens asked to read off the UI thread (lists after a write, searches) is in. The
    // windows are picked first: waiting turns the event loop, which may delete any of them.
    std::vector<QPointer<KavroApp>> apps;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* app = qobject_cast<KavroApp*>(window)) apps.emplace_back(app);
    }
    for (const QPointer<KavroApp>& app : apps) {
        // Skips windows deleted by an earlier wait, windows showing the failure screen, and
        // windows not yet at their home screen.
        if (app == nullptr || app->failure() != nullptr || app->home() == nullptr) continue;
        try {
            app->registry().get<BackgroundReads>().waitIdle();
        } catch (const std::exception&) {  // still starting: nothing is read yet
        }
    }
    settleEvents();
}

void turnWheel(QWidget* widget) {
    QWidget* window = widget->window();
    // Centre of the widget in window coordinates; a 200x40 widget at (10,30) gives (110,50).
    const QPointF local = widget->mapTo(window, QPointF(widget->width() / 2.0, widget->height() / 2.0));
    // An angle delta of -120 is one notch of a standard wheel, turned toward the user; the pixel
    // delta is left empty.
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), local, window->mapToGlobal(local), QPoint(),
                                             QPoint(0, -120));
    // Flushing delivers the queued wheel event now rather than on a later turn of the loop.
    QWindowSystemInterface::flushWindowSystemEvents();
}

void typeText(QWidget* widget, const QString& text) {
    // A character beyond the first 65 536 comes as one event of its two halves, as from a keyboard.
    for (const char32_t c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        // The key code stays unknown; only the event's text carries the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
    settle();
}

namespace {

// The window system's clock of the keys sent, in milliseconds; never 0, which no real key carries.
ulong keyClock = 1'000'000;

void keyThroughTheWindowSystem(QWidget& window, int key, const QString& text, int afterMs) {
    // Each key moves the clock on by afterMs, so the gaps between keys are what the widget sees,
    // and each release is stamped one millisecond after its press.
    keyClock += static_cast<ulong>(afterMs);
    QWindow* handle = window.windowHandle();
    QWindowSystemInterface::handleKeyEvent(handle, keyClock, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent(handle, keyClock + 1, QEvent::KeyRelease, key, Qt::NoModifier, text);
    QWindowSystemInterface::flushWindowSystemEvents();
}

}  // namespace

void keysFromTheKeyboard(QWidget& window, const QString& text, int apartMs) {
    for (const QChar ch : text) {
        // Latin-1 keys carry their upper-case character's code, as the toolkit names them.
        const int key = ch.unicode() < 0x80 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
        keyThroughTheWindowSystem(window, key, QString(ch), apartMs);
    }
    settle();
}

void keyFromTheKeyboard(QWidget& window, Qt::Key key, int afterMs) {
    // Return and Enter carry a carriage return and Escape the escape character as their text, as a
    // keyboard sends them; other keys carry no text.
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                         : key == Qt::Key_Escape                       ? QStringLiteral("\x1b")
                                                                       : QString();
    keyThroughTheWindowSystem(window, key, text, afterMs);
    settle();
}

void saveScreenshot(QWidget& widget, const QString& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    // Screenshots go to a screenshots folder under the working directory; create_directories does
    // nothing when it already exists.
    std::filesystem::create_directories(folder);
    const QString file = QString::fromStdString((folder / (name.toStdString() + ".png")).string());
    // A failed save fails the test and prints the path.
    EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

QString shownToolTip(const QString& toolTip) {
    // Rich tool tips are reduced to the plain text a user reads, so "<b>Sale</b>" gives "Sale";
    // plain ones come back unchanged.
    return Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
}

int pixelsOfColour(const QImage& image, const QColor& colour) {
    // Each of red, green and blue may differ by up to 12 and alpha is ignored: (250,10,10) counts
    // as (255,0,0), (240,0,0) does not.
    constexpr int tolerance = 12;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

::testing::AssertionResult showsWhole(const QWidget& widget) {
    // Passes only if the widget is visible, a non-wrapping label is as wide as its text in its
    // font, and the bounding rectangle of the visible region equals the whole widget. Failures
    // name a label's text or else the object name.
    const auto* label = qobject_cast<const QLabel*>(&widget);
    const QString text = label != nullptr ? label->text() : widget.objectName();
    if (!widget.isVisible()) return ::testing::AssertionFailure() << text.toStdString() << " is hidden";
    if (label != nullptr && !label->wordWrap()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (label->contentsRect().width() < needed) {
            return ::testing::AssertionFailure()
                   << text.toStdString() << " needs " << needed << " px, has " << label->contentsRect().width();
        }
    }
    const QRect shown = widget.visibleRegion().boundingRect();
    if (shown != widget.rect()) {
        return ::testing::AssertionFailure() << text.toStdString() << " shows " << shown.width() << "x"
                                             << shown.height() << " of " << widget.width() << "x" << widget.height();
    }
    return ::testing::AssertionSuccess();
}

// The environment is set before the Qt application and the window exist, so the application's
// files go to the temporary home.
UiTest::UiTest()
    : homeEnv_("HOME", home_.path().c_str()),
      xdgEnv_("XDG_DATA_HOME", (home_.path() / "xdg").c_str()),
      directories_(home_.path().string()) {
    ensureQtApplication();
}

UiTest::~UiTest() {
    // The window is closed and its deferred deletions run here, before the members that hold the
    // temporary home and environment are destroyed.
    window_.reset();
    settle();
}

QWidget& UiTest::start() { return start(directories_); }

QWidget& UiTest::start(DirectoryProvider& directories) {
    // The earlier window and its deferred deletions are gone before kavro::main builds a new one.
    window_.reset();
    settle();
    const PlatformServices platform{&directories, printSystem_, &urls_};
    window_ = kavro::main(platform);
    // The window is made active so that keys sent through the window system reach it.
    QApplication::setActiveWindow(window_.get());
    waitForLoads();
    return *window_;
}

QWidget& UiTest::startWithUnindexedCatalogue(int products) {
    start();  // makes the database
    // The first window, which made the database, is closed before the direct write below.
    window_.reset();
    settle();
    // The recursive query counts i from 1 to products; with 3 it inserts 'Товар 1' to 'Товар 3'
    // with barcodes 461 to 463, price 10000 minor units and stock 5.
    SqliteConnection(databasePath())
        .execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO products (name, barcode, price_minor, stock) SELECT 'Товар ' || i, '46' || i, 10000, 5 "
            "FROM n",
            {products});
    std::filesystem::remove_all(dataFolder() + "/cache");
    return start();
}

void UiTest::waitForLoads() {
    auto* app = qobject_cast<KavroApp*>(window_.get());
    if (app != nullptr && app->failure() == nullptr) {
        // A load that fails meanwhile shows the failure screen, and the objects, these reads among
        // them, go.
        const QPointer<BackgroundReads> reads = &app->registry().get<BackgroundReads>();
        // The figures a write asked for are read once writes have paused.
        const QPointer<ReportsViewModel> reports = &app->registry().get<ReportsViewModel>();
        // Waits while reads are pending, or while reports are loading and the reads still exist;
        // each turn waits up to 50 ms for events. A QPointer turns null when a failure destroys
        // its object, which ends the loop.
        while ((reads && reads->pending() > 0) || (reads && reports && reports->loading())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
    }
    settle();
}

KavroApp& UiTest::app() {
    auto* app = qobject_cast<KavroApp*>(window_.get());
    // Throws when no window was started or the window started is not the application.
    if (app == nullptr) throw std::logic_error("start-up did not show the application");
    return *app;
}

KavroRepository& UiTest::repository() { return app().registry().get<KavroRepository>(); }

SessionViewModel& UiTest::session() { return app().registry().get<SessionViewModel>(); }

QWidget* UiTest::home() { return app().home(); }

void UiTest::loginWithPin(const QString& pin) {
    enterPin(pin);
    auto* asked = window_->findChild<QDialog*>(QStringLiteral("ownPinDialog"));
    // When the dialog asking the user to set their own PIN is absent or hidden, the login is
    // complete.
    if (asked == nullptr || !asked->isVisible()) return;
    QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("putOffPinButton")), Qt::LeftButton);
    // A window system gives the window back the activation its dialog took; the offscreen one does not.
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) throw std::logic_error("the window is not active again");
    settle();
}

void UiTest::enterPin(const QString& pin) {
    auto* field = window_->findChild<QLineEdit*>(QStringLiteral("pinField"));
    auto* button = window_->findChild<QPushButton*>(QStringLiteral("loginButton"));
    if (field == nullptr || button == nullptr) throw std::logic_error("the login screen is not shown");
    // The field is cleared so the PIN replaces any earlier input.
    field->clear();
    QTest::keyClicks(field, pin);
    QTest::mouseClick(button, Qt::LeftButton);
    waitForPinCheck();
}

void UiTest::waitForPinCheck() {
    // The PIN is checked off the UI thread; the answer takes the window's events to arrive.
    if (!QTest::qWaitFor([this] { return !session().checking(); }, 30000)) {
        throw std::logic_error("the PIN's check did not answer");
    }
    settle();
}

QString UiTest::snackBarText() {
    auto* bar = window_->findChild<SnackBar*>(QStringLiteral("snackBar"));
    // Empty when there is no bar or it is hidden.
    return bar != nullptr && bar->isVisible() ? bar->text() : QString();
}

}  // namespace kavro::test
