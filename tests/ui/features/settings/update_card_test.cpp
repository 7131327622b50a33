/*
 * Tests the settings page's update card on its own in a window. Its UpdateViewModel wraps an
 * UpdateService that reads a manifest from a TLS loopback server, and the service trusts the
 * server's authority as its CA certificate. serve writes the manifest and the package answer for a
 * version. checkNow presses the check button and pumps events until the view model stops checking.
 * shown and shownAsError then read the window's snack bar. The tests cover the message for each
 * check outcome, a failed installation, and the website button, which hands on only an https
 * product page.
 */
#include "ui/features/settings/update_card.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/services/update/update_installer.h"
#include "data/services/update/update_service.h"
#include "support/qt/qt_application.h"
#include "support/qt/tls_loopback_server.h"
#include "support/temp_dir.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/view_models/update_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// The manifest URL is built from this path, and serve and the tests answer on it.
const QByteArray kManifestPath = "/downloads/kavro-update.json";

// The card on its own in a window, its view model reading an update server on 127.0.0.1.
class UpdateCardTest : public ::testing::Test {
protected:
    // The tls folder must exist before the server is built on it.
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "tls");
        server = std::make_unique<TlsLoopbackServer>(dir.path() / "tls");
        makeCard("https://kavro.example/");
    }

    // The card is deleted and the view model reset before a new service is built. The card was
    // made from the view model, and the view model from the service, so they go in that order.
    void makeCard(const std::string& productPage) {
        delete card;
        updates.reset();
        UpdateService::Options options;
        options.manifestUrl = server->baseUrl() + QString::fromLatin1(kManifestPath);
        options.defaultWebsite = productPage;
        // setCaCertificates replaces the CA list, so the service accepts only the loopback
        // server's certificate.
        options.tls.setCaCertificates({server->authority()});
        options.temporaryRoot = QString::fromStdString((dir.path() / "tmp").string());
        service = std::make_unique<UpdateService>(options, installer);
        updates = std::make_unique<UpdateViewModel>(*service);
        card = new UpdateCard(*updates, urls, &window);
        // The 700-pixel window width is the one the screenshot names end in.
        window.resize(700, 800);
        card->resize(660, 300);
        card->show();
        window.show();
    }

    // The manifest lists only a macos package, served at /p.zip with a fixed body. The
    // failed-install test relies on its digest of 64 'b' characters not matching that body.
    void serve(const std::string& version, const std::string& digest = std::string(64, 'a')) {
        const std::string json =
            R"({"latestVersion": ")" + version +
            R"(", "releaseNotes": "Быстрее отчёты", "platforms": {"macos": {"enabled": true, "url": ")" +
            server->baseUrl().toStdString() + R"(/p.zip", "sha256": ")" + digest + R"("}}})";
        server->answer(kManifestPath, {200, "application/json", QByteArray::fromStdString(json)});
        server->answer("/p.zip", {200, "application/zip", "not the package"});
    }

    // Fatal assertions in a void helper leave only the helper, so a missing or disabled button
    // stops the click and the test's later checks report the failure.
    void click(const char* name) {
        auto* button = card->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks "Проверить обновления" and waits for the check to end.
    void checkNow() {
        click("checkUpdatesButton");
        waitFor([this] { return !updates->checking(); });
    }

    // Pumps events in 20 ms slices for at most 10 s. A timeout returns silently and leaves the
    // failure to the checks that follow.
    static void waitFor(const std::function<bool()>& done) {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString shown() {
        SnackBar* bar = SnackBar::existing(&window);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    // Hides the current message so that an empty shown() after the next action proves that action
    // showed nothing.
    void dismissMessage() {
        if (SnackBar* bar = SnackBar::existing(&window)) bar->dismiss();
    }
    bool shownAsError() {
        SnackBar* bar = SnackBar::existing(&window);
        return bar != nullptr && bar->isVisible() && bar->kind() == SnackBar::Kind::error;
    }

    // The application scope is declared first, so it exists before any widget and is destroyed
    // last.
    QtApplicationScope qt;
    TempDir dir;
    std::unique_ptr<TlsLoopbackServer> server;
    UpdateInstaller installer{UpdateInstaller::Platform{}};
    std::unique_ptr<UpdateService> service;
    std::unique_ptr<UpdateViewModel> updates;
    FakeUrlOpener urls;
    // Declared after the view model, the window is destroyed before it and deletes the card it
    // owns, so the card never outlives the model it reads.
    QWidget window;
    UpdateCard* card = nullptr;
};

TEST_F(UpdateCardTest, ACheckFromTheCardSaysWhatItFound) {
    serve("2.2.0");
    checkNow();
    // A newer version is reported as available rather than as an error, and the install button
    // names the version.
    EXPECT_EQ(shown(), "Доступна версия 2.2.0");
    EXPECT_FALSE(shownAsError());
    EXPECT_EQ(card->findChild<QPushButton*>("installUpdateButton")->text(), "Обновить до 2.2.0");
    saveScreenshot(window, "update_card_available_700");

    serve("2.1.1");
    checkNow();
    // Answering 2.1.1 yields the up-to-date message.
    EXPECT_EQ(shown(), "Установлена актуальная версия");

    server->answer(kManifestPath, {500, "text/plain", "boom"});
    checkNow();
    // An HTTP failure is reported with its status code and shown as an error.
    EXPECT_EQ(shown(), "Сервер обновлений ответил 500");
    EXPECT_TRUE(shownAsError());

    // A page in place of the manifest: the sentence, then the JSON reader's words as a short detail.
    server->answer(kManifestPath, {200, "text/html", "<!DOCTYPE html><html><body>Сайт на обслуживании</body></html>"});
    checkNow();
    const QString notJson =
        "Неверный формат файла обновления\n"
        "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '<'";
    EXPECT_EQ(shown(), notJson);
    // The status label shows the same two-line text as the snack bar.
    EXPECT_EQ(card->findChild<QLabel*>("updateStatus")->text(), notJson);
    saveScreenshot(window, "update_card_not_json_700");

    // A check the card did not ask for (the periodic one) ends without a message.
    dismissMessage();
    serve("2.2.0");
    // Called on the view model directly, not through the card's button, so the card shows no
    // message when the check ends.
    updates->check();
    waitFor([this] { return !updates->checking(); });
    EXPECT_EQ(shown(), "");
}

// Installing the served package with a non-matching digest ends with the checksum message, shown
// as an error and in the status label.
TEST_F(UpdateCardTest, AFailedInstallationShowsItsError) {
    serve("2.2.0", std::string(64, 'b'));
    checkNow();
    click("installUpdateButton");
    waitFor([this] { return !updates->installing(); });
    EXPECT_EQ(shown(), "Контрольная сумма обновления не совпала. Установка отменена.");
    EXPECT_TRUE(shownAsError());
    EXPECT_EQ(card->findChild<QLabel*>("updateStatus")->text(),
              "Контрольная сумма обновления не совпала. Установка отменена.");
}

TEST_F(UpdateCardTest, TheWebsiteButtonHandsOnlyAnHttpsPageToTheSystem) {
    // The product page of the settings, before any check.
    click("websiteButton");
    // Before any check the button hands the product page given in SetUp to the URL opener.
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://kavro.example/"});
    EXPECT_EQ(shown(), "");

    // The system does not report it opened.
    urls.opens = false;
    click("websiteButton");
    EXPECT_EQ(shown(), "Не удалось открыть сайт Brovant");
    EXPECT_TRUE(shownAsError());
    urls.opens = true;

    // The cases are a file URL, plain http, a javascript URL, https with an empty host, and an
    // empty page. For each one no URL reaches the opener, and the error message is shown instead.
    for (const char* page : {"file:///etc/passwd", "http://kavro.example/", "javascript:alert(1)", "https:///x", ""}) {
        makeCard(page);
        // Clears the recorded URLs and the message so that each page is judged on its own.
        urls.opened.clear();
        dismissMessage();
        click("websiteButton");
        EXPECT_EQ(urls.opened, std::vector<std::string>()) << page;
        EXPECT_EQ(shown(), "Не удалось открыть сайт Brovant") << page;
    }
}

}  // namespace
}  // namespace kavro::test
