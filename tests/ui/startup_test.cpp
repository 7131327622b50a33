#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QToolButton>

#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database_service.h"
#include "ui/kavro_app.h"
#include "ui/startup_failure.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using StartupTest = UiTest;

TEST_F(StartupTest, FreshHomeGetsDataFolderAndCurrentDatabaseAndOpensAtLogin) {
    ASSERT_FALSE(std::filesystem::exists(dataFolder()));

    QWidget& window = start();

    EXPECT_EQ(window.objectName(), "kavroApp");
    EXPECT_EQ(window.windowTitle(), "Kavro");
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder()));
    ASSERT_TRUE(std::filesystem::exists(databasePath()));
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 14);
    // The first page is the login screen, never the progress page.
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(window.findChild<QWidget*>("loadingPage"), nullptr);
}

TEST_F(StartupTest, TooNewDatabaseShowsFailureScreenWithTheExceptionText) {
    std::filesystem::create_directories(dataFolder());
    {
        SqliteConnection db(databasePath());
        db.exec("PRAGMA user_version = 15");
    }

    QWidget& window = start();

    ASSERT_EQ(window.objectName(), "startupFailure");
    EXPECT_EQ(qobject_cast<KavroApp*>(&window), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>("failureHeading")->text(), "Не удалось открыть базу «Kavro»");
    const QString expected = QString::fromStdString(SchemaTooNewException(15, 14).what());
    EXPECT_EQ(window.findChild<QLabel*>("failureText")->text(), expected);
    EXPECT_EQ(static_cast<StartupFailure&>(window).errorText(), expected);

    auto* details = window.findChild<QLabel*>("failureDetails");
    auto* toggle = window.findChild<QToolButton*>("failureDetailsToggle");
    ASSERT_NE(details, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Технические подробности");
    EXPECT_FALSE(details->isVisible());
    toggle->click();
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->text().contains("SchemaTooNewException"));
    EXPECT_TRUE(details->text().contains("DatabaseService::open"));

    // The file is left as it was.
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 15);
}

TEST_F(StartupTest, ASecondCopyOnTheSameDataFolderShowsTheFailureScreenAndTouchesNothing) {
    const std::string support = std::filesystem::path(dataFolder()).parent_path().string();
    auto running = DatabaseService::open(support);
    running->db().exec("PRAGMA wal_autocheckpoint = 0");
    running->db().execute("INSERT INTO settings (key, value) VALUES ('probe', 'первая')");
    const auto listing = [&] {
        std::vector<std::pair<std::string, std::uintmax_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
            files.emplace_back(entry.path().filename().string(), entry.is_regular_file() ? entry.file_size() : 0);
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = listing();

    QWidget& window = start();

    ASSERT_EQ(window.objectName(), "startupFailure");
    EXPECT_EQ(window.findChild<QLabel*>("failureHeading")->text(), "Не удалось открыть базу «Kavro»");
    EXPECT_EQ(static_cast<StartupFailure&>(window).errorText(), "Программа уже запущена на этом компьютере");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(running->db().scalar("SELECT value FROM settings WHERE key = 'probe'").text(), "первая");
}

}  // namespace
}  // namespace kavro::test
