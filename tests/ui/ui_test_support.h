#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/services/printing/recording_print_service.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"
#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/platform_services.h"
#include "ui/core/platform/url_opener.h"

namespace kavro {
class KavroApp;
class KavroRepository;
class SessionViewModel;
}  // namespace kavro

namespace kavro::test {

class FakeDirectoryProvider : public DirectoryProvider {
public:
    explicit FakeDirectoryProvider(std::string root) : root_(std::move(root)) {}
    std::string applicationSupportDirectory() const override { return root_ + "/support"; }
    std::string temporaryDirectory() const override { return root_ + "/tmp"; }
    std::string homeDirectory() const override { return root_; }

private:
    std::string root_;
};

// Records the addresses handed to the system; a test sets it to refuse.
class FakeUrlOpener : public UrlOpener {
public:
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return opens;
    }
    std::vector<std::string> opened;
    bool opens = true;
};

// A fresh home folder for every test, fake platform services pointing into it, and helpers
// to start the application and to log in through the login screen.
class UiTest : public ::testing::Test {
protected:
    UiTest();
    ~UiTest() override;

    std::string dataFolder() const { return directories_.applicationSupportDirectory() + "/Kavro"; }
    std::string databasePath() const { return dataFolder() + "/kavro.db"; }

    // Runs start-up and waits for its loads; the window stays open until the test ends or
    // start() is called again.
    QWidget& start();
    // The same on the data folder of another application-support directory.
    QWidget& start(DirectoryProvider& directories);
    // Starts the program on a catalogue of `products` goods ("Товар 1", ...) whose search index is
    // yet to be built: the first listing on the window's connection starts building it.
    QWidget& startWithUnindexedCatalogue(int products);
    // Waits until every read in the background has arrived, then settles.
    void waitForLoads();
    KavroApp& app();
    KavroRepository& repository();
    SessionViewModel& session();
    // The page the application shows now (login screen, shell, ...).
    QWidget* home();

    // Types the PIN into the login screen, presses "Войти" and waits for the answer; an
    // administrator asked for a PIN of their own after the default one puts it off.
    void loginWithPin(const QString& pin);
    // The same without an answer to that question.
    void enterPin(const QString& pin);
    // Waits for the answer to a PIN sent from the login screen, then settles.
    void waitForPinCheck();
    // The text of the window's snack bar, empty when none is shown.
    QString snackBarText();

    static constexpr const char* defaultPin = "9274";

    TempDir home_;
    ScopedEnv homeEnv_;
    ScopedEnv xdgEnv_;
    FakeDirectoryProvider directories_;
    // Records what the program prints; a test sets it to refuse.
    RecordingPrintService printing_;
    // The print system start() hands the program: the recording one unless a test sets another.
    PrintService* printSystem_ = &printing_;
    FakeUrlOpener urls_;
    std::unique_ptr<QWidget> window_;
};

// Sends deferred deletions and pending events, so that replaced pages are really gone, and waits
// for what the screens asked to read off the UI thread.
void settle();
// The same without waiting for the reads: for a test that holds the worker on purpose.
void settleEvents();

// One turn of the wheel away from the user with the pointer over the widget's middle, handed to its
// window as the window system hands it: the toolkit first gives the focus to whatever under the
// pointer takes it by the wheel, then lets the application's filters see the event.
void turnWheel(QWidget* widget);

// Key presses carrying the characters, Cyrillic ones too (QTest's own take Latin-1 only), one a
// character, sent as the keyboard sends them; then settles.
void typeText(QWidget* widget, const QString& text);

// Keys handed to the window by the window system, as a keyboard or a scanner types them, to
// whatever has the focus there: each character pressed and released `apartMs` milliseconds after
// the one before (a hand types a tenth of a second or more apart, a scanner a few milliseconds),
// then settles.
void keysFromTheKeyboard(QWidget& window, const QString& text, int apartMs);
// One key (Enter, Escape) the same way, `afterMs` milliseconds after the one before.
void keyFromTheKeyboard(QWidget& window, Qt::Key key, int afterMs);

// Saves what the widget shows as screenshots/<name>.png in the test's working folder, for a
// person to look at.
void saveScreenshot(QWidget& widget, const QString& name);
// The text a tooltip shows, markup or not.
QString shownToolTip(const QString& toolTip);
// How many pixels of the image are within a few steps of the colour in each channel.
int pixelsOfColour(const QImage& image, const QColor& colour);
// The label is on screen as a whole: wide enough for its text and cut by no scrolling area or
// window edge around it.
::testing::AssertionResult showsWhole(const QWidget& label);

}  // namespace kavro::test
