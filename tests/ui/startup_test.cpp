#include <filesystem>

#include <QLabel>
#include <QToolButton>

#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "ui/core/registry/service_registry.h"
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

TEST_F(StartupTest, ThePrintingServicesAreProvidedByTypeAndPrintThroughTheHostsPrintService) {
    start();
    ServiceRegistry& registry = app().registry();
    ASSERT_NE(registry.find<PrintingService>(), nullptr);
    ASSERT_NE(registry.find<ReceiptService>(), nullptr);
    ASSERT_NE(registry.find<LabelPrintService>(), nullptr);
    // One printing service, and it is the one the host's print service sits behind.
    printing_.printerList = {{"labels", "Этикетки", true, true}};
    EXPECT_EQ(registry.get<PrintingService>().listPrinters().size(), 1u);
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

}  // namespace
}  // namespace kavro::test
