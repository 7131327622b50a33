/*
 * Starts the whole application window on fake platform services in a temporary home and checks
 * what start-up does with the data folder and its database. Covered cases include making a fresh
 * database, upgrading a schema-14 file with a backup and progress texts, and showing a failure
 * screen in Russian for files it must not write. Files that only take reads open with a notice on
 * every page. The fixture's helpers build database files in given states before start() runs. Byte
 * snapshots of the file and its -wal show that refused files were left untouched. Screenshots are
 * saved at a laptop size and a narrow size.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/db/migration_registry.h"
#include "data/db/migration_runner.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/damaged_file.h"
#include "data/services/database/database_service.h"
#include "data/services/delivery/report_delivery_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "data/services/printing/report_document_service.h"
#include "screen_size.h"
#include "support/unchangeable_mark.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/startup_failure.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Notes what the window shows when start-up asks for the data folder, which it does just before
// it opens the database.
class WatchingDirectories : public FakeDirectoryProvider {
public:
    using FakeDirectoryProvider::FakeDirectoryProvider;

    // One record for each visible application window at the moment of the request: the object name
    // of the page it shows, its progress text, and whether its native window is exposed on screen.
    struct Seen {
        QString page;
        QString text;
        bool onScreen = false;
    };

    // Start-up asks for this directory just before opening the database, so each call records what
    // every visible KavroApp shows at that moment and saves a screenshot of it, then answers as
    // the plain fake does.
    std::string applicationSupportDirectory() const override {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* app = qobject_cast<KavroApp*>(top);
            if (app == nullptr || !app->isVisible()) continue;
            seen.push_back({app->home() != nullptr ? app->home()->objectName() : QString(), app->progressText(),
                            app->windowHandle() != nullptr && app->windowHandle()->isExposed()});
            saveScreenshot(*app, "startup-progress");
        }
        return FakeDirectoryProvider::applicationSupportDirectory();
    }

    // Mutable because the override it is filled from is const.
    mutable std::vector<Seen> seen;
};

// Adds to UiTest builders of database files in given states, byte snapshots of the file and its
// log, and checks of the read-only notice, shared by the start-up tests below.
class StartupTest : public UiTest {
protected:
    // The failure screen the window shows, or nothing.
    StartupFailure* failureOf(QWidget& window) {
        // Any window that is not a KavroApp yields nullptr instead of a failed cast.
        auto* app = qobject_cast<KavroApp*>(&window);
        return app != nullptr ? app->failure() : nullptr;
    }

    // A database file as the release before migration 15 left it, with the shop's name in it.
    void makeSchema14Database() { makeSchema14Database(databasePath()); }
    // Runs only the registry's migrations up to version 14 on a fresh file, giving a file the
    // current program must upgrade. The shop name is written afterwards so a test can see that the
    // data survived the upgrade.
    void makeSchema14Database(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SqliteConnection db(path);
        MigrationList migrations = migrationRegistry();
        std::erase_if(migrations, [](const auto& migration) { return migration->version() > 14; });
        MigrationRunner(db, nullptr, std::move(migrations)).run();
        db.execute("INSERT INTO settings (key, value) VALUES ('shop_name', ?)", {"Ромашка"});
    }

    // A shop as the program leaves it when it closes, with `products` goods ("Товар 1", ...), in the
    // data folder of the application-support directory `support`.
    static void makeShop(const std::string& support, int products) {
        // The service made by open() is destroyed when makeShop returns, so the shop is closed
        // before the caller starts the window on it.
        auto service = DatabaseService::open(support);
        addProducts(service->db(), "Товар", products);
    }
    static void addProducts(SqliteConnection& db, const std::string& name, int products) {
        // The recursive CTE always starts from the row 1 and stops at the count, so names run
        // "Товар 1" to "Товар N". A count below 1 still inserts the single row "Товар 1".
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO products (name) SELECT ? || ' ' || i FROM n",
            {products, name});
    }
    // The application-support directory of a shop of another data folder.
    std::string support() const { return directories_.applicationSupportDirectory(); }
    // A sibling folder under the temporary home, where a second shop can be built away from the
    // one the window opens.
    std::string otherSupport() const { return (home_.path() / "other").string(); }
    std::string otherDatabase() const { return DatabaseService::filePathFor(otherSupport()); }

    // The file and its -wal, byte for byte.
    std::vector<std::string> fileAndLog() const {
        // A file that is absent reads as an empty string, so a snapshot taken without a -wal still
        // compares equal as long as no -wal appears.
        std::vector<std::string> bytes;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(databasePath() + suffix, std::ios::binary);
            bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }

    // The page shows the notice that the shop takes no writes, with the sentence, whole and within
    // the window.
    static ::testing::AssertionResult showsTheNotice(QWidget& page, const std::string& sentence) {
        // The three parts are found by object name; a page without them fails with its own name,
        // so the message says which page lacked the notice.
        auto* notice = page.findChild<QWidget*>("readOnlyNotice");
        auto* title = page.findChild<QLabel*>("readOnlyTitle");
        auto* text = page.findChild<QLabel*>("readOnlyText");
        if (notice == nullptr || title == nullptr || text == nullptr) {
            return ::testing::AssertionFailure() << page.objectName().toStdString() << " has no notice";
        }
        if (!notice->isVisible()) return ::testing::AssertionFailure() << "the notice is hidden";
        QString shown = text->text();
        shown.remove(QChar(0x200B));  // where the path may break
        if (title->text() != "База открыта только для чтения" || shown.toStdString() != sentence) {
            return ::testing::AssertionFailure() << title->text().toStdString() << " / " << shown.toStdString();
        }
        // Each label must show its whole text, and its rectangle, mapped into the top-level
        // window, must lie inside that window; a label cut off at the narrow size fails here.
        for (QWidget* part : {static_cast<QWidget*>(title), static_cast<QWidget*>(text)}) {
            if (const auto whole = showsWhole(*part); !whole) return whole;
            const QRect placed(part->mapTo(page.window(), QPoint(0, 0)), part->size());
            if (!page.window()->rect().contains(placed)) return ::testing::AssertionFailure() << "past the window";
        }
        return ::testing::AssertionSuccess();
    }

    // From the login screen on, typed in an active window, to the shell and two of its pages,
    // each shows the notice at the laptop's and the narrow window's size.
    void expectTheNoticeFromTheLoginOn(const std::string& sentence, const QString& shots) {
        // The streamed message is only built when the assertion fails, that is when the failure
        // screen exists, so the pointer is not null there.
        ASSERT_EQ(failureOf(*window_), nullptr) << failureOf(*window_)->errorText().toStdString();
        ASSERT_EQ(home()->objectName(), "loginView");
        // For each pair in kLaptopAndNarrowWindows, the screen takes its size only inside the loop
        // body and gets its old size back at the end of each turn. The window is resized and
        // settled before the notice is checked and photographed.
        const auto everySize = [&](const QString& name) {
            for (const ScreenAndWindow& size : kLaptopAndNarrowWindows) {
                const ScopedScreenSize screen(size.screen);
                window_->resize(size.window);
                settle();
                EXPECT_TRUE(showsTheNotice(*home(), sentence)) << name.toStdString() << " " << size.window.width();
                saveScreenshot(*window_, QString("%1-%2-%3").arg(shots, name).arg(size.window.width()));
            }
        };
        everySize("login");
        // The PIN is typed with key events, which need the window to be active, so the test waits
        // for that after the login screen's sizes are done.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        enterPin(defaultPin);
        ASSERT_EQ(home()->objectName(), "desktopShell");
        // Nothing asks for a PIN the file could not store.
        EXPECT_EQ(window_->findChild<QDialog*>("ownPinDialog"), nullptr);
        everySize("dashboard");
        // The till and goods pages are opened in turn; the second name of each pair is only used
        // in the screenshot names.
        auto* shell = qobject_cast<DesktopShell*>(home());
        for (const auto& [page, name] :
             {std::pair{ShellDestination::Page::pos, "till"}, std::pair{ShellDestination::Page::products, "goods"}}) {
            shell->select(page);
            settle();
            ASSERT_EQ(shell->selectedPage(), page);
            everySize(name);
        }
    }

    // A data folder far down a long path, as the sentence names it.
    FakeDirectoryProvider deepFolder() const {
        // Two long Cyrillic folder names make a path that has to break inside the sentence naming
        // the file.
        return FakeDirectoryProvider(
            (home_.path() / "Магазин-Ромашка-на-Садовой-улице-дом-15-корпус-2" / "торговый-зал-и-склад-Кассы-1-и-2")
                .string());
    }

    // A database file that a newer program, with schema 19, has written.
    void makeTooNewDatabase() {
        // A file only needs a user_version above the program's own, which is 18 as the first test
        // reads, to be taken as written by a newer program.
        std::filesystem::create_directories(dataFolder());
        SqliteConnection db(databasePath());
        db.exec("PRAGMA user_version = 19");
    }
};

TEST_F(StartupTest, FreshHomeGetsDataFolderAndCurrentDatabaseAndOpensAtLogin) {
    // The data folder must be absent beforehand, so its existence afterwards is start-up's doing.
    ASSERT_FALSE(std::filesystem::exists(dataFolder()));

    QWidget& window = start();

    EXPECT_EQ(window.objectName(), "kavroApp");
    EXPECT_EQ(window.windowTitle(), "Kavro");
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder()));
    ASSERT_TRUE(std::filesystem::exists(databasePath()));
    // The version is read through a read-only connection, so the check cannot change the file it
    // checks.
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 18);
    // The first page is the login screen, never the progress page.
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(window.findChild<QWidget*>("loadingPage"), nullptr);
}

TEST_F(StartupTest, TheWindowIsOnScreenWithTheProgressPageBeforeTheDatabaseOpensAndEndsAtLogin) {
    // The watching provider takes the place of directories_ so that start-up's request for the
    // data folder records the window as it is at that moment.
    WatchingDirectories watching(home_.path().string());
    const PlatformServices platform{&watching, &printing_, &urls_};
    // The window comes from kavro::main rather than start(), so the platform can be built here
    // with the watching provider in it.
    window_ = kavro::main(platform);
    waitForLoads();

    // Exactly one record means the folder was asked for once, with one visible application window
    // on screen.
    ASSERT_EQ(watching.seen.size(), 1u);
    EXPECT_EQ(watching.seen[0].page, "loadingPage");
    EXPECT_EQ(watching.seen[0].text, "Открываем базу…");
    EXPECT_TRUE(watching.seen[0].onScreen);
    // The same window then shows the login screen, and the progress page is gone.
    ASSERT_EQ(qobject_cast<KavroApp*>(window_.get()), &app());
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(window_->findChild<QWidget*>("loadingPage"), nullptr);
}

TEST_F(StartupTest, TheWindowTakesItsEventsWhileTheDatabaseOpens) {
    // The first start makes the database; releasing the window closes it again, so only the file
    // remains.
    start();
    window_.reset();
    settle();
    // Another connection holds the write lock, so opening waits at its first write, for as long as
    // the busy timeout lets it; a timer of the window's thread lets go after a few turns.
    SqliteConnection other(databasePath());
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until the ROLLBACK below.
    other.exec("BEGIN IMMEDIATE");
    int turns = 0;
    QTimer timer;
    timer.setInterval(20);
    // The timer runs on this thread, so it only ticks while start() keeps the event loop turning
    // as opening waits. At 20 ms a turn, the fifth tick, about 100 ms in, rolls back and lets the
    // opening go on.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++turns == 5) other.exec("ROLLBACK");
    });
    timer.start();

    start();

    // Five or more turns proves events were handled while the database was still opening.
    EXPECT_GE(turns, 5);
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->objectName(), "loginView");
}

TEST_F(StartupTest, AnUpgradeTellsItsBackupAndItsStepsOnTheProgressPageAndEndsAtLogin) {
    makeSchema14Database();
    const PlatformServices platform{&directories_, &printing_, &urls_};
    // The window is made and shown by hand, not through start(), so that the spy and the
    // screenshot handler are attached before start(platform) sends its first progress text.
    auto app = std::make_unique<KavroApp>();
    QSignalSpy told(app.get(), &KavroApp::progressChanged);
    // Only the step texts are photographed, at both sizes. The window is the connection's context
    // object, so the handler goes away with the window.
    QObject::connect(app.get(), &KavroApp::progressChanged, app.get(), [window = app.get()](const QString& doing) {
        if (!doing.contains("шаг")) return;
        for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
            window->resize(size);
            settle();
            saveScreenshot(*window, QString("startup-upgrade-%1").arg(size.width()));
        }
    });
    app->show();
    app->start(platform);
    window_ = std::move(app);
    waitForLoads();

    std::vector<QString> texts;
    for (const QList<QVariant>& signal : told) texts.push_back(signal.at(0).toString());
    std::vector<QString> expected = {"Открываем базу…", "Обновляем базу данных: резервная копия…"};
    // The upgrade steps are counted from version 14 to the target: with a target of 18 there are
    // four, from "шаг 1 из 4" to "шаг 4 из 4".
    const int steps = targetSchemaVersion - 14;
    for (int step = 1; step <= steps; ++step) {
        expected.push_back(QString("Обновляем базу данных: шаг %1 из %2…").arg(step).arg(steps));
    }
    expected.push_back("Готовим печать…");
    // Later progress texts are allowed: the test first checks that at least the expected number
    // arrived, then compares only that many from the start.
    ASSERT_GE(texts.size(), expected.size());
    texts.resize(expected.size());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(home()->objectName(), "loginView");
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), targetSchemaVersion);
    EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").text(), "Ромашка");
    std::vector<std::string> backups;
    // A single backup is expected, and its name starts with the schema version it was taken from.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() + "/backups")) {
        backups.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].starts_with("before-v14-")) << backups[0];
}

TEST_F(StartupTest, AnUpgradeFailingOnItsOwnThreadShowsTheFailureScreenAtTheOpeningStep) {
    makeSchema14Database();
    // The backfill of the first migration writes every product; the trigger stops it.
    {
        // The block closes the connection before the window opens the file. The product row is
        // needed so that the backfill has an update for the trigger to abort, and the RAISE text
        // becomes the error text checked below.
        SqliteConnection db(databasePath());
        db.exec("INSERT INTO products (name) VALUES ('Молоко')");
        db.exec("CREATE TRIGGER stop_upgrade BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'остановлено'); END");
    }
    const PlatformServices platform{&directories_, &printing_, &urls_};
    auto app = std::make_unique<KavroApp>();
    QSignalSpy told(app.get(), &KavroApp::progressChanged);
    app->show();
    app->start(platform);
    window_ = std::move(app);
    settle();

    StartupFailure* failure = failureOf(*window_);
    ASSERT_NE(failure, nullptr);
    // this->app() is the fixture's accessor; the local name app was moved into window_ above and
    // is empty.
    EXPECT_EQ(this->app().home(), failure);
    EXPECT_EQ(window_->findChild<QWidget*>("loginView"), nullptr);
    EXPECT_EQ(failure->errorText(), "остановлено");
    EXPECT_TRUE(failure->details().contains("Шаг запуска: DatabaseService::open")) << failure->details().toStdString();
    // The upgrade had told its steps before it failed; nothing after the opening began.
    std::vector<QString> texts;
    for (const QList<QVariant>& signal : told) texts.push_back(signal.at(0).toString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Обновляем базу данных: резервная копия…"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Готовим печать…"), texts.end());
    // The failed migration is rolled back: the file stays at 14 beside its backup.
    window_.reset();
    settle();
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 14);
    EXPECT_TRUE(std::filesystem::exists(dataFolder() + "/backups"));
}

TEST_F(StartupTest, AFirstLoadFailingAfterTheDatabaseOpenedShowsTheFailureScreenInPlaceOfTheLogin) {
    // The file passes the checks of opening, but a read of one load finds a column gone.
    struct Case {
        const char* breaking;
        const char* mending;
        const char* step;
    };
    // A first start makes a sound, current database; releasing the window closes it, so the cases
    // can alter the file.
    start();
    window_.reset();
    settle();
    // Each case renames one column that a different first load reads, expects that load's name on
    // the failure screen, and renames the column back once the window is gone. The tax case also
    // changes the tax regime away from 'none', and its mending sets it back.
    for (const Case& c : {
             Case{"ALTER TABLE suppliers RENAME COLUMN name TO gone",
                  "ALTER TABLE suppliers RENAME COLUMN gone TO name", "InventoryViewModel::load"},
             Case{"ALTER TABLE sale_items RENAME COLUMN price_minor TO gone",
                  "ALTER TABLE sale_items RENAME COLUMN gone TO price_minor", "ReportsViewModel::load"},
             Case{"ALTER TABLE expense_categories RENAME COLUMN archived TO gone",
                  "ALTER TABLE expense_categories RENAME COLUMN gone TO archived", "FinanceViewModel::load"},
             Case{
                 "UPDATE tax_profile SET tax_regime = 'usn_income'; "
                 "ALTER TABLE tax_configs RENAME COLUMN valid_from TO gone",
                 "UPDATE tax_profile SET tax_regime = 'none'; ALTER TABLE tax_configs RENAME COLUMN gone TO valid_from",
                 "TaxesViewModel::load"},
             Case{"ALTER TABLE supplier_payments RENAME COLUMN kind TO gone",
                  "ALTER TABLE supplier_payments RENAME COLUMN gone TO kind", "SuppliersViewModel::load"},
         }) {
        // The temporary connection is closed at the end of the statement, before start() opens the
        // file.
        SqliteConnection(databasePath()).exec(c.breaking);

        QWidget& window = start();

        StartupFailure* failure = failureOf(window);
        ASSERT_NE(failure, nullptr) << c.step;
        EXPECT_EQ(app().home(), failure) << c.step;
        EXPECT_EQ(window.findChild<QWidget*>("loginView"), nullptr) << c.step;
        EXPECT_EQ(window.findChild<QLabel*>("failureHeading")->text(), "Не удалось открыть базу «Kavro»");
        EXPECT_FALSE(failure->errorText().isEmpty());
        EXPECT_TRUE(failure->details().contains(QString("Шаг запуска: ") + c.step)) << failure->details().toStdString();
        // The window is released before mending, so the next case starts from the file alone.
        window_.reset();
        settle();
        SqliteConnection(databasePath()).exec(c.mending);
    }
    // Whole again, the same database starts at the login screen.
    start();
    EXPECT_EQ(home()->objectName(), "loginView");
}

TEST_F(StartupTest, ThePrintingAndDeliveryServicesAreProvidedByTypeAndPrintThroughTheHostsPrintService) {
    start();
    ServiceRegistry& registry = app().registry();
    // Each service is looked up by its type; a null result would mean start-up registered nothing
    // of that type.
    ASSERT_NE(registry.find<PrintingService>(), nullptr);
    ASSERT_NE(registry.find<ReceiptService>(), nullptr);
    ASSERT_NE(registry.find<LabelPrintService>(), nullptr);
    ASSERT_NE(registry.find<ReportDocumentService>(), nullptr);
    ASSERT_NE(registry.find<FormPrintService>(), nullptr);
    // Started with the program; idle while no send runs.
    ASSERT_NE(registry.find<ReportDeliveryService>(), nullptr);
    EXPECT_FALSE(registry.get<ReportDeliveryService>().busy());
    // One printing service, and it is the one the host's print service sits behind.
    printing_.printerList = {{"labels", "Этикетки", true, true}};
    EXPECT_EQ(registry.get<PrintingService>().listPrinters().size(), 1u);
}

TEST_F(StartupTest, TooNewDatabaseShowsFailureScreenWithTheExceptionText) {
    makeTooNewDatabase();

    QWidget& window = start();

    StartupFailure* failure = failureOf(window);
    ASSERT_NE(failure, nullptr);
    // It is all the window shows.
    EXPECT_EQ(app().home(), failure);
    EXPECT_EQ(window.findChild<QWidget*>("loginView"), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>("failureHeading")->text(), "Не удалось открыть базу «Kavro»");
    // The expected text comes from the same exception type built with 19 and 18, so the test
    // follows its wording instead of copying it.
    const QString expected = QString::fromStdString(SchemaTooNewException(19, 18).what());
    EXPECT_EQ(window.findChild<QLabel*>("failureText")->text(), expected);
    EXPECT_EQ(failure->errorText(), expected);

    auto* details = window.findChild<QLabel*>("failureDetails");
    auto* toggle = window.findChild<QToolButton*>("failureDetailsToggle");
    ASSERT_NE(details, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Технические подробности");
    // The details stay hidden until the toggle is clicked, and then show the exception's type and
    // the start-up step.
    EXPECT_FALSE(details->isVisible());
    toggle->click();
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->text().contains("SchemaTooNewException"));
    EXPECT_TRUE(details->text().contains("DatabaseService::open"));

    // The file is left as it was.
    SqliteConnection db(databasePath(), SqliteConnection::Mode::readOnly);
    // Still 19 means the refused file was not migrated or written down to the program's version.
    EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 19);
}

TEST_F(StartupTest, FileThatIsNoDatabaseIsNamedInTheDetailsUnderTheEngineText) {
    std::filesystem::create_directories(dataFolder());
    {
        std::ofstream file(databasePath(), std::ios::binary);
        // 4096 bytes of 'x' carry no SQLite header, so the engine refuses the file with "file is
        // not a database".
        file << std::string(4096, 'x');
    }

    QWidget& window = start();

    ASSERT_NE(failureOf(window), nullptr);
    auto* text = window.findChild<QLabel*>("failureText");
    auto* details = window.findChild<QLabel*>("failureDetails");
    // The Russian sentence, then the engine's own words.
    EXPECT_EQ(text->text(), "Файл не является базой данных Kavro или повреждён\nfile is not a database");
    window.findChild<QToolButton*>("failureDetailsToggle")->click();
    EXPECT_TRUE(details->text().contains("Шаг запуска: DatabaseService::open")) << details->text().toStdString();
    EXPECT_TRUE(details->text().contains("Файл базы данных: " + QString::fromStdString(databasePath())))
        << details->text().toStdString();
    // The details must sit below the error text in the window.
    EXPECT_GT(details->mapTo(&window, QPoint(0, 0)).y(), text->mapTo(&window, QPoint(0, 0)).y());
    window.resize(600, 560);
    settle();
    saveScreenshot(window, "startup-failure-not-a-database-600");
}

TEST_F(StartupTest, FailureScreenIsInTheThemeAndWrapsItsTextsAtAnyWidth) {
    makeTooNewDatabase();
    QWidget& window = start();
    ASSERT_NE(failureOf(window), nullptr);
    EXPECT_EQ(window.palette().color(QPalette::Window), AppTheme::background());
    // The details are opened first, so their label is laid out and measured too.
    window.findChild<QToolButton*>("failureDetailsToggle")->click();
    auto* area = window.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);

    // At each width, down to 420, there must be no horizontal scroll bar, and each label must
    // start at x 0 or more and end within the viewport.
    for (int width : {800, 680, 600, 420}) {
        window.resize(width, 600);
        settle();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << width;
        for (const char* name : {"failureHeading", "failureText", "failureDetails"}) {
            auto* label = window.findChild<QLabel*>(name);
            const QRect shown(label->mapTo(&window, QPoint(0, 0)), label->size());
            EXPECT_GE(shown.left(), 0) << name << " at " << width;
            EXPECT_LE(shown.right(), area->viewport()->width()) << name << " at " << width;
            // Wrapped, the whole text fits the label's width.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name << " at " << width;
        }
        if (width == 600) saveScreenshot(window, "startup-failure-600");
    }
}

TEST_F(StartupTest, ASecondCopyOnTheSameDataFolderShowsTheFailureScreenAndTouchesNothing) {
    const std::string support = std::filesystem::path(dataFolder()).parent_path().string();
    // This process keeps the shop open for the whole test, as a first copy of the program would.
    auto running = DatabaseService::open(support);
    // With automatic checkpoints off, the insert stays in the -wal, so any checkpoint or write by
    // the second copy would change the sizes in the listing.
    running->db().exec("PRAGMA wal_autocheckpoint = 0");
    running->db().execute("INSERT INTO settings (key, value) VALUES ('probe', 'первая')");
    // Lists names and sizes, sorted so the directory's order does not matter; folders count as
    // size 0.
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

    ASSERT_NE(failureOf(window), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>("failureHeading")->text(), "Не удалось открыть базу «Kavro»");
    EXPECT_EQ(failureOf(window)->errorText(), "Программа уже запущена на этом компьютере");
    EXPECT_EQ(listing(), before);
    // The first copy's connection still reads its own row, so the second start did not disturb it.
    EXPECT_EQ(running->db().scalar("SELECT value FROM settings WHERE key = 'probe'").text(), "первая");
}

TEST_F(StartupTest, AFileTheProgramRefusesOrOnlyReadsIsLeftAsItWasWithItsLog) {
    namespace fs = std::filesystem;
    // A current shop's file in the program's journal mode, with notes of its own over several pages.
    const auto writeShop = [](const fs::path& path, const std::string& name, int notes) {
        fs::create_directories(path.parent_path());
        SqliteConnection db(path.string());
        MigrationRunner(db, nullptr).run();
        db.exec("PRAGMA journal_mode = WAL");
        db.execute("INSERT INTO settings (key, value) VALUES ('shop_name', ?)", {name});
        db.exec(
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
            "CREATE INDEX notes_text ON notes(text);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(notes) + ") INSERT INTO notes (text) SELECT printf('%0200d', i) FROM n");
    };
    const fs::path file = databasePath();
    const fs::path other = home_.path() / "other" / "kavro.db";

    // Another shop's log beside the file, left there when the file was copied in by hand.
    writeShop(file, "Ромашка", 300);
    writeShop(other, "Василёк", 40);
    test::putForeignLogBeside(file, other, "INSERT INTO settings (key, value) VALUES ('other', 'Василёк')");
    std::vector<std::string> before = fileAndLog();
    QWidget& window = start();
    ASSERT_NE(failureOf(window), nullptr);
    EXPECT_TRUE(failureOf(window)->errorText().startsWith(
        "FormatException: Журнал «kavro.db-wal» рядом с файлом базы данных — от другого файла"))
        << failureOf(window)->errorText().toStdString();
    // The file and its -wal are compared byte for byte with the snapshot taken before start().
    EXPECT_TRUE(fileAndLog() == before) << "the refused file was written";
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window.resize(size);
        settle();
        saveScreenshot(window, QString("startup-failure-foreign-log-%1").arg(size.width()));
    }

    // A damaged file with commits of its own in its log opens for reading and is closed unchanged.
    window_.reset();
    // The folder is removed whole, so the second case starts without the first case's files.
    fs::remove_all(dataFolder());
    writeShop(file, "Ромашка", 300);
    // The notes index's root page is scribbled, and a commit is then put into the log, so the
    // damaged file also has commits only its log holds.
    test::scribbleRootPage(file, "notes_text");
    test::commitIntoTheLog(file, "INSERT INTO settings (key, value) VALUES ('after', 'в журнале')");
    before = fileAndLog();
    start();
    // This file opens, for reading only, rather than being refused.
    EXPECT_EQ(failureOf(*window_), nullptr);
    window_.reset();
    settle();
    // Unchanged bytes show that closing did not checkpoint the log into the damaged file.
    EXPECT_TRUE(fileAndLog() == before) << "the damaged file took its log in";
}

// The tests run as root, which writes whatever a file's mode says: what shows a read-only file
// made writable is the mode the program leaves and the files it writes.
TEST_F(StartupTest, AShopFileTheOwnerMadeReadOnlyOpensForReadingAndStaysReadOnly) {
    namespace fs = std::filesystem;
    // A first start makes the database; releasing the window closes it.
    start();
    window_.reset();
    settle();
    // Each file is reduced to the hash of its bytes and its mode. The lock file, cache and backups
    // are skipped, and the result is sorted by name.
    const auto filesAndModes = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(dataFolder())) {
            const std::string name = entry.path().filename().string();
            if (name == "kavro.lock" || name == "cache" || name == "backups") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
            // Its bytes' hash, so that a failure prints a line, and its mode.
            files.emplace_back(name, std::to_string(std::hash<std::string>{}(bytes)) + " mode " +
                                         std::to_string(static_cast<int>(entry.status().permissions())));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    // What the program is to leave: the owner's read alone.
    fs::permissions(databasePath(), fs::perms::owner_read, fs::perm_options::replace);
    const auto before = filesAndModes();
    fs::permissions(databasePath(), static_cast<fs::perms>(0444), fs::perm_options::replace);

    start();

    ASSERT_EQ(failureOf(*window_), nullptr) << failureOf(*window_)->errorText().toStdString();
    ASSERT_EQ(home()->objectName(), "loginView");
    loginWithPin(defaultPin);
    EXPECT_EQ(home()->objectName(), "desktopShell");
    const std::string sentence = "Файл базы данных «" + databasePath() +
                                 "» доступен только для чтения: программа показывает его данные, но ничего в него "
                                 "не записывает. Чтобы работать с базой, разрешите запись в файл в его свойствах и "
                                 "запустите программу снова.";
    // A write through the repository must throw with the sentence; ADD_FAILURE is reached only if
    // nothing threw.
    try {
        repository().settings().saveSettings({{"shop_name", "Ромашка"}});
        ADD_FAILURE() << "a write must be refused";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), sentence);
    }
    window_.reset();
    settle();
    // Group and others lost their read; the owner gained no write, and nothing was written.
    EXPECT_EQ(filesAndModes(), before);
    // Exactly owner_read: the owner was given no write back.
    EXPECT_EQ(fs::status(databasePath()).permissions(), fs::perms::owner_read);
}

TEST_F(StartupTest, AShopFileThatTakesNoWritesIsToldInSightFromTheLoginOnEveryPage) {
    namespace fs = std::filesystem;
    FakeDirectoryProvider deep = deepFolder();
    const std::string file = DatabaseService::filePathFor(deep.applicationSupportDirectory());
    // Each case builds the file in its own state and returns the sentence the notice must show.
    const struct {
        const char* name;
        std::function<std::string()> make;  // the sentence
    } cases[] = {
        {"read-only",
         [&] {
             makeShop(deep.applicationSupportDirectory(), 80);
             fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
             return "Файл базы данных «" + file +
                    "» доступен только для чтения: программа показывает его данные, но ничего в него не "
                    "записывает. Чтобы работать с базой, разрешите запись в файл в его свойствах и запустите "
                    "программу снова.";
         }},
        {"damaged",
         [&] {
             makeShop(deep.applicationSupportDirectory(), 80);
             {
                 SqliteConnection db(file);
                 db.exec(
                     "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                     "CREATE INDEX notes_text ON notes(text);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO notes (text) SELECT printf('%0200d', i) FROM n");
             }
             test::scribbleRootPage(file, "notes_text");
             // The check runs on a read-only connection, and damageDetail turns its text into the
             // words the sentence is expected to carry.
             const std::string check =
                 SqliteConnection(file, SqliteConnection::Mode::readOnly).scalar("PRAGMA quick_check").text();
             return "Файл базы данных повреждён: " + damageDetail(check) +
                    ". Чтобы не испортить данные сильнее, программа больше ничего в него не записывает: "
                    "восстановите резервную копию.";
         }},
    };
    // Each case releases the window and gives the owner write again on a file the read-only case
    // left at owner_read. It then removes the whole folder and builds its file afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        settle();
        if (fs::exists(file)) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove_all(fs::path(file).parent_path());
        const std::string sentence = c.make();
        start(deep);
        expectTheNoticeFromTheLoginOn(sentence, QString("read-only-notice-") + c.name);
    }

    // A file that takes writes shows nothing of it, neither on the login screen nor in the shell.
    window_.reset();
    settle();
    fs::remove_all(fs::path(file).parent_path());
    makeShop(deep.applicationSupportDirectory(), 80);
    start(deep);
    auto* notice = home()->findChild<QWidget*>("shopNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    loginWithPin(defaultPin);
    notice = home()->findChild<QWidget*>("readOnlyNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(StartupTest, AShopFileMarkedUnchangeableOpensForReadingAndSaysWhoMayLiftTheMark) {
    namespace fs = std::filesystem;
    FakeDirectoryProvider deep = deepFolder();
    makeShop(deep.applicationSupportDirectory(), 80);
    const std::string file = DatabaseService::filePathFor(deep.applicationSupportDirectory());
    // A non-empty reason means the mark cannot be set on this filesystem or under these rights,
    // and the test is skipped instead of failing.
    if (const std::string why = UnchangeableMark::whyNotMarkable(fs::path(file).parent_path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const UnchangeableMark mark(file);
    start(deep);
    expectTheNoticeFromTheLoginOn("Файл базы данных «" + file +
                                      "» помечен как неизменяемый: программа показывает его данные, но ничего в "
                                      "него не записывает. Снять отметку может только администратор компьютера, "
                                      "например командой «chattr -i " +
                                      file + "»; затем запустите программу снова.",
                                  "unchangeable-notice");
    // The window is released while the mark object is still alive, before it goes out of scope at
    // the end of the test.
    window_.reset();
    settle();
}

TEST_F(StartupTest, AnUnchangeableLogIsRefusedWithWhoMayLiftTheMark) {
    makeShop(support(), 10);
    // A commit is put into the log first, so a -wal exists to be marked.
    const std::string log = databasePath() + "-wal";
    test::commitIntoTheLog(databasePath(), "INSERT INTO products (name) VALUES ('В журнале')");
    if (const std::string why = UnchangeableMark::whyNotMarkable(dataFolder()); !why.empty()) GTEST_SKIP() << why;
    const UnchangeableMark mark(log);

    QWidget& window = start();

    ASSERT_NE(failureOf(window), nullptr);
    // The sentence comes first and the filesystem error follows on its own line, naming the log
    // and the step that could not make it private.
    EXPECT_EQ(failureOf(window)->errorText().toStdString(),
              "Файл «" + log +
                  "» помечен как неизменяемый: его не может изменить никто, даже владелец. Снять отметку может "
                  "только администратор компьютера, например командой «chattr -i " +
                  log + "»\nfilesystem error: cannot make the file private: Operation not permitted [" + log + "]");
    for (const ScreenAndWindow& size : kLaptopAndNarrowWindows) {
        // Each screen size lasts only for its own loop turn.
        const ScopedScreenSize screen(size.screen);
        window.resize(size.window);
        settle();
        saveScreenshot(window, QString("startup-failure-unchangeable-log-%1").arg(size.window.width()));
    }
    window_.reset();
    settle();
}

TEST_F(StartupTest, EveryRefusalOfTheStartIsARussianSentenceAndAShortDetail) {
    namespace fs = std::filesystem;
    const std::string folder = dataFolder();
    // The two halves of the sentence for a -wal or -shm that is not a file; each expected text
    // puts the kind of thing found between them.
    const auto aside = [&](const std::string& name) {
        return "«" + name + "» рядом с файлом базы данных — не файл журнала, а ";
    };
    const auto setAside = [&](const std::string& name) {
        return ". Файл оставлен без изменений: закройте программу, перенесите «" + name + "» из папки «" + folder +
               "» в другое место и запустите программу снова.";
    };
    // Kept outside the cases so the locking connection can stay open through start() and be rolled
    // back after it.
    std::unique_ptr<SqliteConnection> other;
    const struct {
        const char* name;
        std::function<void()> make;
        std::string text;
    } cases[] = {
        {"a -wal that is a folder", [&] { fs::create_directory(databasePath() + "-wal"); },
         "FormatException: " + aside("kavro.db-wal") + "папка" + setAside("kavro.db-wal")},
        {"a -wal that is a link", [&] { fs::create_symlink(home_.path() / "elsewhere", databasePath() + "-wal"); },
         "FormatException: " + aside("kavro.db-wal") + "ссылка" + setAside("kavro.db-wal")},
        {"a -shm that is a folder", [&] { fs::create_directory(databasePath() + "-shm"); },
         "FormatException: " + aside("kavro.db-shm") + "папка" + setAside("kavro.db-shm")},
        {"another program's long transaction",
         [&] {
             other = std::make_unique<SqliteConnection>(databasePath());
             other->exec("BEGIN IMMEDIATE");
         },
         "База занята другой операцией, повторите через несколько секунд\ndatabase is locked"},
        {"a backups folder that cannot be made before an upgrade",
         [&] {
             // The fresh shop is replaced by a schema-14 file so that the start has to back it up
             // before upgrading; a plain file named backups then stands where the backups folder
             // must go.
             fs::remove_all(folder);
             makeSchema14Database();
             std::ofstream(folder + "/backups") << "не папка";
         },
         "В папке данных на месте папки программы лежит файл или на месте файла — папка: перенесите его в другое "
         "место и запустите программу снова\nfilesystem error: cannot create directories: Not a directory [" +
             folder + "/backups]"},
        {"a data folder the owner made read-only",
         [&] { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
         "FormatException: Папка данных «" + folder +
             "» доступна только для чтения: программе нужно записывать в неё журнал базы и резервные копии. Папка "
             "оставлена без изменений: разрешите запись в неё в свойствах папки и запустите программу снова."},
    };
    // The folder is made writable again first, since the read-only-folder case can leave it
    // owner_read and owner_exec only. A first start then makes a fresh shop, the window is
    // released, and the case breaks it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (fs::exists(folder)) fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
        start();
        window_.reset();
        settle();
        c.make();

        QWidget& window = start();

        ASSERT_NE(failureOf(window), nullptr);
        EXPECT_EQ(failureOf(window)->errorText().toStdString(), c.text);
        // The lock is released only after the refusal was checked, so the start met it held.
        if (other) {
            other->exec("ROLLBACK");
            other.reset();
        }
    }
    // Write is given back to the folder. The window shown is still the last case's failure screen,
    // the read-only folder, which is then photographed.
    fs::permissions(folder, fs::perms::owner_all);
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window_->resize(size);
        settle();
        saveScreenshot(*window_, QString("startup-failure-read-only-folder-%1").arg(size.width()));
    }
}

TEST_F(StartupTest, ADamagedFileThatNeedsAnUpgradeIsToldByTheLineThatNamesItsDamage) {
    makeSchema14Database();
    // The products table's root page is scribbled, and firstDamageLine gives the line the failure
    // text must quote.
    test::scribbleRootPage(databasePath(), "products");
    const std::string damage = test::firstDamageLine(databasePath());

    QWidget& window = start();

    ASSERT_NE(failureOf(window), nullptr);
    EXPECT_EQ(failureOf(window)->errorText().toStdString(),
              "FormatException: Файл базы данных повреждён: " + damage +
                  ". Файл оставлен без изменений: восстановите резервную копию.");
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window.resize(size);
        settle();
        saveScreenshot(window, QString("startup-failure-damaged-%1").arg(size.width()));
    }
}

TEST_F(StartupTest, AFileWhoseSchemaDoesNotReadIsToldInASentenceAndAShortDetail) {
    std::filesystem::create_directories(dataFolder());
    {
        SqliteConnection db(databasePath());
        MigrationRunner(db, nullptr).run();
        db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    // The notes table's name is garbled in the stored schema text, so reading the schema itself
    // fails.
    test::scribbleSchemaText(databasePath(), "notes");

    QWidget& window = start();

    ASSERT_NE(failureOf(window), nullptr);
    // The engine quotes the table's name as the file holds it, which is no UTF-8.
    EXPECT_EQ(failureOf(window)->errorText(),
              "Файл базы данных повреждён: восстановите его из резервной копии\n"
              "malformed database schema (\uFFFD)");
}

TEST_F(StartupTest, ALogThatIsNotTheFilesOwnIsNamedWithWhereToSetItAsideAndBothAreLeftAsTheyWere) {
    namespace fs = std::filesystem;
    const std::string file = databasePath();
    // Copies both the -wal and the -shm, overwriting those present, so the pair always moves
    // together.
    const auto copyLog = [](const std::string& from, const std::string& to) {
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::copy_file(from + suffix, to + suffix, fs::copy_options::overwrite_existing);
        }
    };
    // A new shop killed at its first start, whose log holds the whole of it, and the shop's real
    // file copied in beside that log, as when a shop moves to a new computer.
    const auto newShopsLogBeside = [&](const std::function<void(const std::string&)>& writeRealShop) {
        // The new shop lives at otherSupport; its file is then put into the log of a new file at
        // the shop's path, and the real shop's file is copied over that path.
        makeShop(otherSupport(), 0);
        const std::string real = (home_.path() / "real.db").string();
        fs::remove(real);
        writeRealShop(real);
        fs::create_directories(dataFolder());
        test::putIntoTheLogOfANewFile(otherDatabase(), file);
        fs::copy_file(real, file, fs::copy_options::overwrite_existing);
    };
    // The program at work on the shop of `support`, its log copied to `aside` as a stop at that
    // moment leaves it, as a sync of the folder takes it.
    const auto logAtWork = [&](const std::string& supportDir, const std::string& sql, const std::string& aside) {
        // The log is copied while the service is still open, so it holds commits not yet taken
        // into the file, as a kill leaves them.
        auto service = DatabaseService::open(supportDir);
        service->transaction([&] { service->db().exec(sql); });
        copyLog(DatabaseService::filePathFor(supportDir), aside);
    };
    // An older copy of the shop put back beside a later log of its, which holds a price change and
    // no first page, after a session that changed other pages of the file: their pages mix without
    // a trace the check of the file would find.
    const auto olderCopyBesideALaterLog = [&] {
        const std::string older = (home_.path() / "older.db").string();
        const std::string later = (home_.path() / "later.db").string();
        // The older copy is saved before a session changes product 250's price. The later change
        // to product 3 is left only in a log copied aside, then the older file and the later log
        // are put together.
        fs::copy_file(file, older, fs::copy_options::overwrite_existing);
        {
            auto service = DatabaseService::open(support());
            service->transaction([&] { service->db().exec("UPDATE products SET price_minor = 500 WHERE id = 250"); });
        }
        logAtWork(support(), "UPDATE products SET price_minor = 1000 WHERE id = 3", later);
        fs::copy_file(older, file, fs::copy_options::overwrite_existing);
        copyLog(later, file);
    };
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"the log of a copy of the shop that went apart beside the first one's file",
         [&] {
             // One shop on two computers, the same identity and lineage; each used, the first closed.
             makeShop(support(), 300);
             // The same shop is copied to the other folder, so both files share identity and
             // lineage before each is used apart.
             fs::create_directories(fs::path(otherDatabase()).parent_path());
             fs::copy_file(file, otherDatabase());
             {
                 auto first = DatabaseService::open(support());
                 first->transaction(
                     [&] { first->db().exec("UPDATE settings SET value = 'Ромашка' WHERE key = 'shop_name'"); });
             }
             logAtWork(otherSupport(), "UPDATE settings SET value = 'Спасибо!' WHERE key = 'receipt_footer'",
                       otherDatabase() + ".at-work");
             // The log of the other copy, still at work, is put beside the first copy's closed
             // file.
             copyLog(otherDatabase() + ".at-work", file);
         }},
        {"an older copy of the shop beside a later log that holds no first page",
         [&] {
             makeShop(support(), 300);
             olderCopyBesideALaterLog();
         }},
        {"the same with a file over 64 MB, which opening does not check",
         [&] {
             makeShop(support(), 300);
             {
                 SqliteConnection db(file);
                 // A 64 MiB zero blob makes the file larger than kCheckAtOpenLimit, as the
                 // assertion below confirms.
                 db.exec("CREATE TABLE padding (bytes BLOB); INSERT INTO padding VALUES (zeroblob(67108864))");
             }
             ASSERT_GT(fs::file_size(file), DatabaseService::kCheckAtOpenLimit);
             olderCopyBesideALaterLog();
         }},
        {"a later log of the previous release, without a first page, beside an older copy of a file over 64 MB",
         [&] {
             // Files of the previous release carry no lineage, nor do its commits: the pages the log
             // holds are found not to fit the file's by the check of the file with its log, which a
             // file of that size gets at opening too, before anything is written into it.
             makeShop(support(), 300);
             {
                 SqliteConnection db(file);
                 // Dropping file_lineage makes the file look like one of the previous release.
                 db.exec("DROP TABLE IF EXISTS file_lineage");
                 db.exec("CREATE TABLE padding (bytes BLOB); INSERT INTO padding VALUES (zeroblob(67108864))");
             }
             const std::string older = (home_.path() / "older.db").string();
             fs::copy_file(file, older, fs::copy_options::overwrite_existing);
             // The rename of the first 100 products is written to the file itself, while the next
             // change stays in the log; the older copy then goes back over the file.
             SqliteConnection(file).exec("UPDATE products SET name = 'Яблоко ' || id WHERE id <= 100");
             test::commitIntoTheLog(file, "UPDATE products SET name = 'Груша' WHERE id = 50");
             fs::copy_file(older, file, fs::copy_options::overwrite_existing);
         }},
        {"another shop's log beside a sound shop",
         [&] {
             makeShop(support(), 300);
             makeShop(otherSupport(), 40);
             test::commitIntoTheLog(otherDatabase(),
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                    "INSERT INTO products (name) SELECT 'Чужой ' || i FROM n");
             copyLog(otherDatabase(), file);
         }},
        {"another shop's log beside a shop of an older release, with which its schema does not read",
         [&] {
             // Files of a release before the identity, whose tables lie on other pages.
             const auto olderShop = [](const std::string& path, const char* before) {
                 // Shops built in WAL mode before their migrations run. The other shop first
                 // creates a table holding 20000 bytes, so its later tables lie on other pages
                 // than the first shop's.
                 fs::create_directories(fs::path(path).parent_path());
                 SqliteConnection db(path);
                 db.exec(std::string("PRAGMA journal_mode = WAL;") + before);
                 MigrationRunner(db, nullptr).run();
                 addProducts(db, "Товар", 300);
             };
             olderShop(file, "");
             olderShop(otherDatabase(), "CREATE TABLE first (text TEXT); INSERT INTO first VALUES (zeroblob(20000));");
             test::commitIntoTheLog(otherDatabase(), "CREATE TABLE later (text TEXT)");
             copyLog(otherDatabase(), file);
         }},
        {"the shop's own older log beside its sound file",
         [&] {
             makeShop(support(), 300);
             test::commitIntoTheLog(file,
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                    "INSERT INTO products (name) SELECT 'Новый ' || i FROM n");
             // The log holding the 'Новый' products is saved; the shop is then opened, changed and
             // closed, and the saved older log is put back beside its newer file.
             const std::string older = (home_.path() / "older.db").string();
             copyLog(file, older);
             {
                 auto service = DatabaseService::open(support());
                 addProducts(service->db(), "Позже", 300);
                 service->db().exec("DELETE FROM products WHERE name LIKE 'Новый %'");
             }
             copyLog(older, file);
         }},
        {"the current log beside an older copy of the file",
         [&] {
             makeShop(support(), 300);
             const std::string older = (home_.path() / "older.db").string();
             fs::copy_file(file, older, fs::copy_options::overwrite_existing);
             {
                 auto service = DatabaseService::open(support());
                 service->db().exec("UPDATE products SET name = 'Яблоко' WHERE id = 20");
             }
             // The file took a change of its own, and the log then holds another change to the
             // same product; the older file put back lacks the first change.
             test::commitIntoTheLog(file, "UPDATE products SET price_minor = 1000 WHERE id = 20");
             fs::copy_file(older, file, fs::copy_options::overwrite_existing);
         }},
        {"a new shop's log beside the real shop",
         [&] {
             newShopsLogBeside([&](const std::string& real) {
                 makeShop(support(), 512);
                 fs::rename(file, real);
             });
         }},
        {"a new shop's log beside a real shop of version 14",
         [&] {
             newShopsLogBeside([&](const std::string& real) {
                 makeSchema14Database(real);
                 SqliteConnection db(real);
                 addProducts(db, "Товар", 512);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        settle();
        fs::remove_all(dataFolder());
        fs::remove_all(otherSupport());
        c.write();
        // A WAL header is 32 bytes, so a larger -wal holds at least one frame, that is a commit.
        ASSERT_GT(fs::file_size(file + "-wal"), 32u) << "the log holds commits";
        const std::vector<std::string> before = fileAndLog();

        QWidget& window = start();

        StartupFailure* failure = failureOf(window);
        // With no failure screen, the text "opened" fails all three checks with a readable
        // message.
        const QString text = failure != nullptr ? failure->errorText() : QString("opened");
        EXPECT_TRUE(text.contains("Журнал «kavro.db-wal» рядом с файлом базы данных — от другого файла"))
            << text.toStdString();
        // The text must name the -shm and the data folder as well, since both files are to be set
        // aside.
        EXPECT_TRUE(text.contains("«kavro.db-shm»")) << text.toStdString();
        EXPECT_TRUE(text.contains("«" + QString::fromStdString(dataFolder()) + "»")) << text.toStdString();
        window_.reset();
        settle();
        EXPECT_TRUE(fileAndLog() == before) << "the refused file or its log was written";
        // A refused file must not even be backed up.
        EXPECT_FALSE(fs::exists(dataFolder() + "/backups")) << "a backup was made of a refused file";
    }
}

TEST_F(StartupTest, AShopKilledAtWorkOrAtItsFirstStartOpensWithItsLastCommits) {
    namespace fs = std::filesystem;
    const std::string file = databasePath();
    const struct {
        const char* name;
        std::function<void()> write;
        const char* product;  // the last product committed
    } cases[] = {
        {"killed at work",
         [&] {
             makeShop(support(), 300);
             test::commitIntoTheLog(file, "INSERT INTO products (name) VALUES ('Последний')");
         },
         "Последний"},
        {"killed at its first start",
         [&] {
             makeShop(otherSupport(), 0);
             SqliteConnection(otherDatabase()).exec("INSERT INTO products (name) VALUES ('Первый')");
             fs::create_directories(dataFolder());
             // The new shop's file goes into the log of a new file at the shop's path, so the
             // whole shop exists only in that log.
             test::putIntoTheLogOfANewFile(otherDatabase(), file);
         },
         "Первый"},
        {"killed while writing a first page of another number",
         [&] {
             makeShop(support(), 300);
             test::commitIntoTheLog(file, "INSERT INTO products (name) VALUES ('Последний')");
             // A torn last frame: the log's salt, the file's first page with another identity, and
             // a checksum that does not match, as SQLite never reads it.
             std::string log;
             {
                 std::ifstream in(file + "-wal", std::ios::binary);
                 log.assign(std::istreambuf_iterator<char>(in), {});
             }
             std::string page;
             {
                 std::ifstream in(file, std::ios::binary);
                 page.assign(std::istreambuf_iterator<char>(in), {});
             }
             // The page size is read big-endian from bytes 8 to 11 of the WAL header: bytes 00 00
             // 10 00 give 4096.
             const auto pageSize = static_cast<std::size_t>(static_cast<unsigned char>(log[8])) << 24 |
                                   static_cast<std::size_t>(static_cast<unsigned char>(log[9])) << 16 |
                                   static_cast<std::size_t>(static_cast<unsigned char>(log[10])) << 8 |
                                   static_cast<std::size_t>(static_cast<unsigned char>(log[11]));
             page.resize(pageSize);
             // Byte 68 of the database header is SQLite's application id field, so flipping it
             // gives the first page another identity.
             page[68] = static_cast<char>(page[68] ^ 0x5A);
             // The 24-byte frame header names page 1 and carries a nonzero size after commit, so
             // it is a commit frame. The salt is copied from offset 16 of the log's header, so it
             // belongs to this log. The checksum of 0x7F bytes cannot match, so the frame is never
             // read and the last good commit stays the end of the log.
             std::string frame = std::string("\0\0\0\1\0\0\1\0", 8) + log.substr(16, 8) + std::string(8, '\x7F');
             std::ofstream out(file + "-wal", std::ios::binary | std::ios::app);
             out << frame << page;
         },
         "Последний"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        settle();
        fs::remove_all(dataFolder());
        fs::remove_all(otherSupport());
        c.write();
        // The same check as in the refusal test: a -wal over its 32-byte header holds commits.
        ASSERT_GT(fs::file_size(file + "-wal"), 32u) << "the log holds commits";

        QWidget& window = start();

        ASSERT_EQ(failureOf(window), nullptr) << failureOf(window)->errorText().toStdString();
        EXPECT_EQ(home()->objectName(), "loginView");
        window_.reset();
        settle();
        // Closed, the file holds the commits of its log by itself.
        SqliteConnection alone("file:" + file + "?immutable=1", SqliteConnection::Mode::readOnly);
        EXPECT_EQ(alone.scalar("SELECT COUNT(*) FROM products WHERE name = ?", {c.product}).integer(), 1);
        EXPECT_EQ(alone.scalar("PRAGMA integrity_check").text(), "ok");
    }
}

TEST_F(StartupTest, AnUpgradeRefusedForWantOfItsBackupLeavesTheFileAsItWas) {
    // The program's own backups are in the rollback journal's mode; one put back by hand is such a file.
    makeSchema14Database();
    { std::ofstream blocking(dataFolder() + "/backups"); }
    const std::vector<std::string> before = fileAndLog();
    // Bytes 18 and 19 of the SQLite header, the write and read format versions, are 1 for a file
    // in rollback journal mode and 2 for one in WAL mode.
    ASSERT_EQ(before[0].substr(18, 2), std::string("\x01\x01", 2));

    QWidget& window = start();

    ASSERT_NE(failureOf(window), nullptr);
    window_.reset();
    settle();
    EXPECT_TRUE(fileAndLog() == before) << "the refused file was written";
    // No -wal afterwards: the refused start did not switch the file to WAL.
    EXPECT_FALSE(std::filesystem::exists(databasePath() + "-wal"));
}

}  // namespace
}  // namespace kavro::test
