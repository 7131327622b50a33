/*
 * Tests the update notice against a loopback TLS server that serves an update manifest. An
 * administrator should get a snack-bar notice once per login, and the settings page should show
 * the known version. A cashier, or a manifest whose platform entry is disabled, should get no
 * notice. The fixture makes the server's authority the process's only default CA and restores the
 * captured default afterwards. serveVersion registers the manifest answer. startWithServer stores
 * the manifest address between two start() calls, then pumps events until the first check is over.
 * Each test follows the order serve, start, log in, then inspect widgets.
 */
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSslConfiguration>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <string>

#include "data/db/program_settings.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "support/qt/tls_loopback_server.h"
#include "ui/core/registry/service_registry.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Start-up against an update server whose authority the process's TLS defaults trust.
class UpdateNoticeTest : public UiTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(home_.path() / "tls");
        server = std::make_unique<TlsLoopbackServer>(home_.path() / "tls");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // setCaCertificates replaces the CA list rather than adding to it, so only the loopback
        // server's authority is trusted while the test runs.
        tls.setCaCertificates({server->authority()});
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    // original was captured when the fixture was constructed, before SetUp replaced the
    // process-wide default, so tests cannot leak TLS settings into each other.
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(original); }

    void serveVersion(const std::string& version, bool enabled, const std::string& notes = "") {
        // The version and notes are pasted verbatim inside JSON string literals. The manifest has
        // one macos entry whose enabled flag decides whether the version counts as installable;
        // its url points back at the same server, with a 64-character sha256 and a size of 10.
        const std::string json = R"({"latestVersion": ")" + version + R"(", "releaseNotes": ")" + notes +
                                 R"(", "platforms": {"macos": {"enabled": )" + (enabled ? "true" : "false") +
                                 R"(, "url": ")" + server->baseUrl().toStdString() + R"(/p.zip", "sha256": ")" +
                                 std::string(64, 'a') + R"(", "size": 10}}})";
        server->answer("/downloads/kavro-update.json", {200, "application/json", QByteArray::fromStdString(json)});
    }

    // Starts the program with the manifest address stored, so start-up's first check reaches the server.
    void startWithServer() {
        start();
        // The setting is written after one start and read by the next, so the second start-up's
        // check is the one that reaches the server.
        repository().database().db().execute("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)",
                                             {std::string(ProgramSettings::updateManifestUrlKey),
                                              server->baseUrl().toStdString() + "/downloads/kavro-update.json"});
        start();
        UpdateViewModel& updates = app().registry().get<UpdateViewModel>();
        QDeadlineTimer deadline(10000);
        // Waits until a check has both happened and finished, giving up after 10 seconds; each
        // pass handles events for at most 20 ms.
        while ((!updates.hasChecked() || updates.checking()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // If the deadline expired without a check, the test stops here instead of asserting on a
        // notice that could never appear.
        ASSERT_TRUE(updates.hasChecked());
    }

    QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    std::unique_ptr<TlsLoopbackServer> server;
};

TEST_F(UpdateNoticeTest, AnAdministratorIsToldOncePerLoginAndOpenGoesToTheLastPage) {
    serveVersion("2.2.0", true);
    startWithServer();
    loginWithPin(defaultPin);
    settle();
    // The notice names the served version 2.2.0.
    EXPECT_EQ(snackBarText(), "Доступно обновление 2.2.0");
    auto* open = app().findChild<QPushButton*>("snackBarAction");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Открыть");
    // The action button both navigates and dismisses: the shell lands on its last page and the
    // snack bar is empty afterwards.
    open->click();
    settle();
    auto* shell = app().findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->selectedPage(), shell->pages().back().page);
    EXPECT_EQ(snackBarText(), "");

    // Not again within the same login, even when the shell lays itself out anew.
    app().resize(900, 800);
    settle();
    EXPECT_EQ(snackBarText(), "");

    // A fresh login after logout shows the notice again, so "once" is per login, not per process.
    app().registry().get<SessionViewModel>().logout();
    settle();
    loginWithPin(defaultPin);
    settle();
    EXPECT_EQ(snackBarText(), "Доступно обновление 2.2.0");
}

TEST_F(UpdateNoticeTest, TheNoticeStaysOverPageChangesUntilItIsClosed) {
    serveVersion("2.2.0", true);
    startWithServer();
    loginWithPin(defaultPin);
    settle();
    auto* shell = app().findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(snackBarText(), "Доступно обновление 2.2.0");

    // Once lost for the whole login when the administrator changed page before it timed out.
    shell->select(ShellDestination::Page::products);
    // Changing page must leave the notice up.
    settle();
    EXPECT_EQ(snackBarText(), "Доступно обновление 2.2.0");
    // Screenshots at a wide and a narrow width record the notice's layout at both.
    app().resize(1366, 768);
    settle();
    saveScreenshot(*window_, "update_notice_1366");
    app().resize(700, 800);
    shell->select(ShellDestination::Page::documents);
    settle();
    EXPECT_EQ(snackBarText(), "Доступно обновление 2.2.0");
    saveScreenshot(*window_, "update_notice_700");

    auto* close = app().findChild<QToolButton*>("snackBarClose");
    ASSERT_NE(close, nullptr);
    // Closing is what ends the notice: a later page change does not bring it back within this
    // login.
    close->click();
    settle();
    EXPECT_EQ(snackBarText(), "");
    shell->select(ShellDestination::Page::products);
    settle();
    EXPECT_EQ(snackBarText(), "");
}

TEST_F(UpdateNoticeTest, TheSettingsPageShowsTheKnownUpdateAtBothWidths) {
    // The longest version a manifest may give.
    const std::string version = "2.2.0-rc.1.build.20240517.kassa-i-otchyoty-dlya-nalogovoj-sluzhb";
    serveVersion(version, true,
                 "Быстрее открываются отчёты за год, исправлена печать этикеток на ленте 58 мм и перенос длинных "
                 "названий товаров в чеке покупателя");
    startWithServer();
    loginWithPin(defaultPin);
    settle();
    auto* shell = app().findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    shell->select(ShellDestination::Page::settings);
    settle();
    auto* card = app().findChild<QWidget*>("updateCard");
    ASSERT_NE(card, nullptr);
    // The status label repeats the full version string, however long.
    EXPECT_EQ(app().findChild<QLabel*>("updateStatus")->text(), QString::fromStdString("Доступна версия " + version));
    for (const QSize size : {QSize(1366, 768), QSize(700, 800)}) {
        app().resize(size);
        settle();
        // However long the version and the notes, no button is squeezed or runs out of the card.
        for (const char* name : {"checkUpdatesButton", "installUpdateButton", "websiteButton"}) {
            auto* button = card->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            // The button must get at least its size-hint height, i.e. it is not squeezed
            // vertically.
            EXPECT_GE(button->height(), button->sizeHint().height()) << name << " at " << size.width();
            // The button's right edge, mapped into card coordinates, must not pass the card's
            // width.
            EXPECT_LE(button->mapTo(card, QPoint(button->width(), 0)).x(), card->width())
                << name << " at " << size.width();
        }
        saveScreenshot(*card, QStringLiteral("update_card_%1").arg(size.width()));
        saveScreenshot(*window_, QStringLiteral("settings_update_%1").arg(size.width()));
    }
}

TEST_F(UpdateNoticeTest, NoNoticeForACashierOrAVersionNotYetInstallable) {
    serveVersion("2.2.0", false);
    startWithServer();
    loginWithPin(defaultPin);
    settle();
    // With enabled false there is no notice, and the status text reports the version as being
    // prepared instead.
    EXPECT_EQ(snackBarText(), "");
    EXPECT_EQ(app().registry().get<UpdateViewModel>().statusText(), "Версия 2.2.0 готовится к публикации");

    app().registry().get<SessionViewModel>().logout();
    settle();
    serveVersion("2.2.0", true);
    // After logout the manifest is made installable and a check is started by hand, so the cashier
    // logs in with an installable version already known.
    app().registry().get<UpdateViewModel>().check();
    QDeadlineTimer deadline(10000);
    // Only checking() is awaited, because hasChecked() is already true from start-up.
    while (app().registry().get<UpdateViewModel>().checking() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The new employee has the cashier role and PIN 2580; logging in with it must still show no
    // notice.
    repository().employees().saveEmployee(std::nullopt, "Ирина", {"sell"}, "2580", "cashier");
    loginWithPin("2580");
    settle();
    EXPECT_EQ(snackBarText(), "");
}

}  // namespace
}  // namespace kavro::test
