/*
 * Covers the settings page end to end through SettingsTest. Fields are filled with setText and
 * settle, buttons are clicked, and outcomes are read from the snack bar, from stored settings and,
 * for requisites, from the text of a printed receipt PDF. Several tests write settings and then
 * call start() again so the page reads them at start-up. writeProgramSetting writes straight into
 * the settings table to set keys that the view model refuses to save. Report sending runs against
 * a loopback HTTP server and is awaited with spinUntil, since its answer arrives through the event
 * loop.
 */
#include "ui/features/settings/settings_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/delivery/report_delivery_service.h"
#include "data/services/printing/pdf_probe.h"
#include "data/services/printing/printing_service.h"
#include "data/services/printing/receipt_service.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "settings_test_base.h"
#include "support/qt/qt_loopback_http_server.h"
#include "support/unchangeable_mark.h"
#include "ui/core/platform/url_opener.h"
#include "ui/core/theme/app_theme.h"
#include "ui/features/settings/report_email_card.h"
#include "ui/features/settings/time_picker_dialog.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"

namespace kavro::test {
namespace {

// Runs the event loop until the condition holds or five seconds have passed.
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checking once more after the loop reports a condition met on the last pass, or just after
    // the five seconds ran out, as true.
    return condition();
}

class SettingsViewTest : public SettingsTest {
protected:
    QLineEdit& field(const char* name) { return child<QLineEdit>(page(), QString::fromLatin1(name)); }
    void type(const char* name, const QString& text) {
        field(name).setText(text);
        settle();
    }
    ReportEmailCard& email() { return child<ReportEmailCard>(page(), "reportEmailCard"); }
    // Keeps visible chips named timeChip_ followed by a time. mid(9) drops the nine-character
    // prefix, so "timeChip_09:00" yields "09:00". Hidden chips are skipped so a removed chip is
    // not counted.
    QStringList timeChips() {
        QStringList names;
        for (QFrame* chip : child(page(), "reportTimes").findChildren<QFrame*>()) {
            if (chip->objectName().startsWith("timeChip_") && chip->isVisible()) names << chip->objectName().mid(9);
        }
        return names;
    }
    // Uses SQLite's ON CONFLICT upsert so the key is written whether or not it already exists. The
    // write does not go through AdminViewModel, which rejects program keys.
    void writeProgramSetting(const std::string& key, const std::string& value) {
        repository().database().db().execute(
            "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {key, value});
    }
};

// Blanks around the shop name and INN are trimmed on save, and an empty phone is stored as an
// empty string. The next printed receipt must carry the saved requisites.
TEST_F(SettingsViewTest, RequisitesAreSavedTrimmedAndTheNextReceiptShowsThem) {
    startAndLogin();
    EXPECT_EQ(field("shopNameField").text(), "Магазин");
    EXPECT_EQ(field("receiptFooterField").text(), "Спасибо за покупку!");
    type("shopNameField", "  Лавка у дома ");
    type("legalNameField", "ИП Соколова Анна Петровна");
    type("innField", " 500100732259 ");
    type("addressField", "г. Тверь, ул. Садовая, 4");
    type("phoneField", "");
    click(page(), "saveRequisitesButton");

    EXPECT_EQ(snackBarText(), "Настройки сохранены");
    EXPECT_EQ(stored("shop_name"), "Лавка у дома");
    EXPECT_EQ(stored("inn"), "500100732259");
    EXPECT_EQ(stored("phone"), "");

    ProductInput input;
    input.name = "Хлеб";
    input.price = Money::fromMinor(4500);
    input.openingStock = 5;
    // A shift is opened and a sale made so the receipt is rendered from the settings just saved.
    session().openShift();
    PosViewModel& pos = app().registry().get<PosViewModel>();
    pos.add(repository().products().saveProduct(input));
    const Sale sale = pos.checkout(Money::fromMinor(4500), Money::zero, Money::zero, "", *session().employee());
    app().registry().get<ReceiptService>().printReceipt(pos.saleDetails(sale.id()));

    // The test printing backend records exactly one job. The text extracted from its PDF must
    // contain each requisite.
    ASSERT_EQ(printing_.jobs.size(), 1u);
    const std::string text = PdfProbe(printing_.jobs[0].pdf).text();
    for (const char* shown :
         {"Лавка у дома", "ИП Соколова Анна Петровна", "500100732259", "г. Тверь, ул. Садовая, 4"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
}

// What the issue saw: opened before the start's read of the settings had arrived, the page showed
// blank requisites and "Сохранить" wrote the blanks over the shop's data.
TEST_F(SettingsViewTest, OpenedBeforeTheSettingsArriveItSavesNothingAndFillsThemKeepingWhatWasTyped) {
    // The page is built on its own registry whose AdminViewModel has not loaded yet. It must show
    // the loading label, keep the four save and send buttons disabled, and store nothing when they
    // are clicked.
    startAndLogin();
    repository().settings().saveSettings({{"shop_name", "Ромашка"},
                                          {"legal_name", "ИП Иванова"},
                                          {"inn", "7707083893"},
                                          {"receipt_footer", "Ждём снова"},
                                          {"report_email_recipients", "owner@shop.ru"}});
    // A view model whose read is still on its way, as the start's is on a large shop.
    ServiceRegistry& shared = app().registry();
    AdminViewModel early(repository(), shared.get<BackgroundReads>());
    // Every service but the unloaded AdminViewModel comes from the running app, so only the
    // settings read differs from a normal page.
    ServiceRegistry registry;
    registry.provide(early);
    registry.provide(repository());
    registry.provide(shared.get<BackgroundReads>());
    registry.provide(shared.get<PrintingService>());
    registry.provide(shared.get<ReportDeliveryService>());
    registry.provide(shared.get<UpdateViewModel>());
    registry.provide(shared.get<UrlOpener>());
    registry.provide(shared.get<SessionViewModel>());
    SettingsView view(registry);
    AppTheme::apply(view);
    view.resize(1366, 768);
    view.show();
    settle();
    saveScreenshot(view, "settings-before-the-settings-1366");
    view.resize(700, 800);
    settle();
    saveScreenshot(view, "settings-before-the-settings-700");

    auto& shopName = child<QLineEdit>(view, "shopNameField");
    EXPECT_EQ(shopName.text(), "");
    EXPECT_TRUE(child<QLabel>(view, "settingsLoading").isVisible());
    for (const char* button :
         {"saveRequisitesButton", "savePrinterButton", "saveScheduleButton", "sendTestReportButton"}) {
        EXPECT_FALSE(child<QPushButton>(view, button).isEnabled()) << button;
        // QAbstractButton::click does nothing on a disabled button. The stored values checked
        // below confirm that no save ran.
        child<QPushButton>(view, button).click();
        settle();
    }
    EXPECT_EQ(stored("shop_name"), "Ромашка");
    EXPECT_EQ(stored("legal_name"), "ИП Иванова");
    EXPECT_EQ(stored("report_email_recipients"), "owner@shop.ru");
    // Typed before the load arrives: the filled page must keep this text rather than replace it
    // with the stored phone.
    QTest::keyClicks(&child<QLineEdit>(view, "phoneField"), "+7 900");

    // Starts the read now; waitIdle lets it finish and settle delivers its result to the page.
    early.loadInBackground(nullptr);
    shared.get<BackgroundReads>().waitIdle();
    settle();
    EXPECT_EQ(shopName.text(), "Ромашка");
    EXPECT_EQ(child<QLineEdit>(view, "legalNameField").text(), "ИП Иванова");
    EXPECT_EQ(child<QLineEdit>(view, "receiptFooterField").text(), "Ждём снова");
    EXPECT_EQ(child<QLineEdit>(view, "recipientsField").text(), "owner@shop.ru");
    EXPECT_EQ(child<QLineEdit>(view, "phoneField").text(), "+7 900");
    EXPECT_FALSE(child<QLabel>(view, "settingsLoading").isVisible());
    saveScreenshot(view, "settings-filled-700");
    // This save now writes the loaded values together with the typed phone.
    child<QPushButton>(view, "saveRequisitesButton").click();
    settle();
    EXPECT_EQ(stored("shop_name"), "Ромашка");
    EXPECT_EQ(stored("inn"), "7707083893");
    EXPECT_EQ(stored("phone"), "+7 900");
}

// Each case first resets the stored width to 80, so a refusal shows as 80 left unchanged. Accepted
// widths are trimmed and stored with a point and one decimal: "57,5" becomes "57.5" and "40"
// becomes "40.0". 39.9 and 121 fall outside 40–120.
TEST_F(SettingsViewTest, ReceiptWidthIsStoredWithAPointOrRefusedOutsideFortyToOneHundredTwenty) {
    startAndLogin();
    EXPECT_EQ(field("receiptWidthField").text(), "80");
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused, nothing saved
    } cases[] = {
        {"57,5", "57.5"}, {"40", "40.0"},    {"120", "120.0"},    {" 58 ", "58.0"},
        {"121", nullptr}, {"39.9", nullptr}, {"ширина", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        repository().settings().saveSettings({{"receipt_width_mm", "80"}});
        type("receiptWidthField", QString::fromUtf8(c.typed));
        click(page(), "savePrinterButton");
        if (c.stored != nullptr) {
            EXPECT_EQ(snackBarText(), "Настройки принтера сохранены") << c.typed;
            EXPECT_EQ(stored("receipt_width_mm"), c.stored) << c.typed;
        } else {
            EXPECT_EQ(snackBarText(), "Ширина чека должна быть от 40 до 120 мм") << c.typed;
            EXPECT_EQ(stored("receipt_width_mm"), "80") << c.typed;
        }
    }
}

// The page lists the system print dialog first, then Front marked as default, then Kitchen, and
// leaves Gone out. The stored address matches no listed printer, so index 0 is selected.
TEST_F(SettingsViewTest, PrinterListWithTheStoredPrinterMissingAndThenChosen) {
    printing_.printerList = {{"ipp://kitchen", "Kitchen", false, true},
                             {"ipp://front", "Front", true, true},
                             {"ipp://gone", "Gone", false, false}};
    start();
    // Written between two starts so the second start reads a stored printer that is not in the
    // list.
    repository().settings().saveSettings({{"printer_url", "ipp://elsewhere"}, {"printer_name", "Old"}});
    start();
    loginWithPin(defaultPin);
    settle();
    auto& printer = child<QComboBox>(page(), "printerField");
    QStringList items;
    for (int i = 0; i < printer.count(); ++i) items << printer.itemText(i);
    EXPECT_EQ(items, (QStringList{"Выбирать в системном окне печати", "Front · по умолчанию", "Kitchen"}));
    EXPECT_EQ(printer.currentIndex(), 0);

    // Saved untouched, the stored address stays, without a name.
    click(page(), "savePrinterButton");
    EXPECT_EQ(stored("printer_url"), "ipp://elsewhere");
    EXPECT_EQ(stored("printer_name"), "");

    printer.setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice. The signal
    // is emitted by hand so the page takes index 2, Kitchen.
    emit printer.activated(2);
    child<QCheckBox>(page(), "directPrintSwitch").setChecked(true);
    click(page(), "savePrinterButton");
    EXPECT_EQ(stored("printer_url"), "ipp://kitchen");
    EXPECT_EQ(stored("printer_name"), "Kitchen");
    EXPECT_EQ(stored("receipt_direct_print"), "1");

    // The refresh button reads the list again.
    printing_.printerList.clear();
    QTest::mouseClick(&child<QToolButton>(page(), "reloadPrintersButton"), Qt::LeftButton);
    settle();
    // With the stub list emptied, only the system-dialog entry remains after the reload.
    EXPECT_EQ(printer.count(), 1);
}

// Stored times out of order are shown sorted. Saving writes them sorted, stores the earliest as
// report_email_time, expands "all" to every section name, and keeps sending off.
TEST_F(SettingsViewTest, SendingTimesShowSortedAndAreStoredSortedWithTheEarliestAsTheSingleTime) {
    start();
    repository().settings().saveSettings({{"report_email_times", "18:00,09:00"}, {"report_email_sections", "all"}});
    start();
    loginWithPin(defaultPin);
    EXPECT_EQ(timeChips(), (QStringList{"09:00", "18:00"}));

    click(page(), "saveScheduleButton");
    EXPECT_EQ(snackBarText(), "Расписание отчётов сохранено");
    EXPECT_EQ(stored("report_email_times"), "09:00,18:00");
    EXPECT_EQ(stored("report_email_time"), "09:00");
    EXPECT_EQ(stored("report_email_sections"),
              "summary,products,inventory,receipts,employees,cash,stockMovements,topProducts,lowStock");
    EXPECT_EQ(stored("report_email_enabled"), "0");

    // The last time cannot be removed; a seventh cannot be added.
    QToolButton* cross = child(page(), "timeChip_18:00").findChild<QToolButton*>("removeTime");
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    settle();
    EXPECT_EQ(timeChips(), QStringList{"09:00"});
    EXPECT_EQ(child(page(), "timeChip_09:00").findChild<QToolButton*>("removeTime"), nullptr);
    // 09:00 is already listed, so only five of these six hours are new. That brings the list to
    // six, where the add button disables.
    for (int hour : {7, 8, 9, 10, 11, 12}) email().addTime({hour, 0});
    EXPECT_EQ(email().times().size(), 6u);
    EXPECT_FALSE(child<QPushButton>(page(), "addReportTimeButton").isEnabled());
}

// Each refusal leaves sending off and the recipients empty in storage. The cases are: sending on
// with blank recipients, an address the page rejects, and six recipients against a limit of five.
TEST_F(SettingsViewTest, ScheduleRefusalsSaveNothing) {
    startAndLogin();
    const struct {
        bool enabled;
        const char* recipients;
        const char* message;
    } cases[] = {
        {true, "  ", "Укажите электронную почту получателя"},
        {false, "owner@shop", "Неверный адрес электронной почты: owner@shop"},
        {false, "a@x.ru b@x.ru c@x.ru d@x.ru e@x.ru f@x.ru", "Можно указать не больше 5 получателей"},
    };
    for (const auto& c : cases) {
        child<QCheckBox>(page(), "reportEnabledSwitch").setChecked(c.enabled);
        type("recipientsField", QString::fromUtf8(c.recipients));
        click(page(), "saveScheduleButton");
        EXPECT_EQ(snackBarText(), c.message) << c.recipients;
        EXPECT_EQ(stored("report_email_enabled"), "0");
        EXPECT_EQ(stored("report_email_recipients"), "");
    }
    // Off and without recipients is a valid schedule.
    child<QCheckBox>(page(), "reportEnabledSwitch").setChecked(false);
    type("recipientsField", "");
    click(page(), "saveScheduleButton");
    EXPECT_EQ(snackBarText(), "Расписание отчётов сохранено");

    // Deselecting the only chosen section leaves it chosen.
    for (const char* name : {"sectionChip_products", "sectionChip_inventory", "sectionChip_receipts",
                             "sectionChip_employees", "sectionChip_cash", "sectionChip_stockMovements",
                             "sectionChip_topProducts", "sectionChip_lowStock", "sectionChip_summary"}) {
        QTest::mouseClick(&child<QCheckBox>(page(), name), Qt::LeftButton, {}, QPoint(6, 6));
        settle();
    }
    EXPECT_TRUE(child<QCheckBox>(page(), "sectionChip_summary").isChecked());
    click(page(), "saveScheduleButton");
    EXPECT_EQ(stored("report_email_sections"), "summary");
}

// The proxy is turned off so requests reach the loopback server directly. With no recipients, the
// schedule is saved and delivery refuses before any request. With one recipient, the server's ok
// answer gives the success message, the recipient is stored with its case kept, and the last-sent
// label repeats the stored time.
TEST_F(SettingsViewTest, TheSampleReportSavesTheScheduleFirstAndTellsTheOutcome) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    LoopbackHttpServer server;
    start();
    writeProgramSetting("report_service_url", server.baseUrl().toStdString());
    writeProgramSetting("report_service_token", std::string(64, 'a'));
    start();
    loginWithPin(defaultPin);

    // Sending off and nobody to send to saves, then the delivery refuses.
    click(page(), "sendTestReportButton");
    EXPECT_TRUE(spinUntil([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), "Укажите электронную почту получателя");
    EXPECT_TRUE(server.requests().empty());

    server.setAnswer({.body = R"({"ok":true})"});
    type("recipientsField", "Owner@Shop.ru");
    click(page(), "sendTestReportButton");
    EXPECT_TRUE(spinUntil([&] { return snackBarText() == "Пробный отчёт отправлен"; })) << snackBarText().toStdString();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(stored("report_email_recipients"), "Owner@Shop.ru");
    auto& sent = child<QLabel>(page(), "lastSentText");
    EXPECT_TRUE(sent.isVisible());
    EXPECT_EQ(sent.text().toStdString(), "Последняя отправка: " + stored("report_email_last_sent_at"));
    EXPECT_TRUE(child(page(), "serverChip").isVisible());
    // The window is closed and events settled while the local server still exists, before it is
    // destroyed at the end of the test.
    window_.reset();
    settle();
}

// Each time is added through the picker dialog. 07:30 lands before 09:00, and picking 09:00 again
// adds no second chip.
TEST_F(SettingsViewTest, ATimePickedIsAddedInOrderAndATimeAlreadyThereIsNot) {
    startAndLogin();
    for (const QTime picked : {QTime(7, 30), QTime(9, 0)}) {
        click(page(), "addReportTimeButton");
        auto* picker = page().findChild<TimePickerDialog*>();
        ASSERT_NE(picker, nullptr);
        child<QTimeEdit>(*picker, "timeField").setTime(picked);
        click(*picker, "timeAccept");
    }
    EXPECT_EQ(timeChips(), (QStringList{"07:30", "09:00"}));
}

// The server chip shows only when both the address and the token are set and no error is stored.
// The stored error contains HTML and must be shown as plain text, tags and link included, after
// the "Ошибка: " prefix.
TEST_F(SettingsViewTest, ServerChipOnlyWithAddressTokenAndNoFailureAndTheErrorIsPlainText) {
    start();
    writeProgramSetting("report_service_url", "");
    writeProgramSetting("report_service_token", "");
    start();
    loginWithPin(defaultPin);
    EXPECT_FALSE(child(page(), "serverChip").isVisible());

    writeProgramSetting("report_service_url", "https://reports.example.ru");
    writeProgramSetting("report_service_token", std::string(64, 'a'));
    admin().load();
    EXPECT_TRUE(child(page(), "serverChip").isVisible());

    const std::string answer = "<h1>Сбой</h1><a href=\"https://evil.example\">войти</a>";
    repository().settings().saveDeliveryBookkeeping({{"report_email_last_error", answer}});
    admin().load();
    EXPECT_FALSE(child(page(), "serverChip").isVisible());
    auto& error = child<QLabel>(page(), "lastErrorText");
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(error.textFormat(), Qt::PlainText);
    EXPECT_EQ(error.text(), QStringLiteral("Ошибка: ") + QString::fromStdString(answer));
    saveScreenshot(*window_, "settings_error_plain");
}

// Program keys written straight into the table must not reach admin().settings() or any line edit
// on the page. Saving one through the view model must throw invalid_argument.
TEST_F(SettingsViewTest, NoFieldAndNoSettingOfThePageHoldsTheProgramsSecretsOrAddresses) {
    start();
    writeProgramSetting("report_service_url", "https://reports.example.ru/secret-path");
    writeProgramSetting("report_service_token", std::string(64, 'b'));
    writeProgramSetting("default_admin_pin", "4821");
    start();
    loginWithPin(defaultPin);
    for (const char* key :
         {"report_service_url", "report_service_token", "default_admin_pin", "update_manifest_url", "website_url"}) {
        EXPECT_EQ(admin().settings().count(key), 0u) << key;
    }
    for (QLineEdit* edit : page().findChildren<QLineEdit*>()) {
        for (const QString& secret : {QStringLiteral("secret-path"), QString(64, 'b'), QStringLiteral("4821")}) {
            EXPECT_FALSE(edit->text().contains(secret)) << edit->objectName().toStdString();
        }
    }
    // Nor can a save from the page write them.
    EXPECT_THROW(admin().saveSettings({{"report_service_url", "https://elsewhere.example"}}), std::invalid_argument);
}

// Three states are tried: nobody logged in, an employee with only sell and print_labels, and one
// with manage_settings. The first two are refused with their own messages and nothing is stored.
// The print_labels employee can still save label keys, but not shop_name, through
// saveLabelSettings.
TEST_F(SettingsViewTest, SettingsAndCostingAreRefusedWithoutTheSettingsRight) {
    start();
    repository().employees().saveEmployee(std::nullopt, "Ирина", {"sell", "print_labels"}, "1111", "cashier");
    repository().employees().saveEmployee(std::nullopt, "Олег", {"sell", "manage_settings"}, "2222", "cashier");
    start();
    // Returns the exception's message, or an empty string when the action does not throw, so an
    // allowed action and a refusal can both be compared to text.
    const auto refusal = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    };
    EXPECT_EQ(refusal([&] { admin().saveSettings({{"shop_name", "Чужой"}}); }), "Нет текущего сотрудника");
    loginWithPin("1111");
    EXPECT_EQ(refusal([&] { admin().saveSettings({{"shop_name", "Чужой"}}); }), "Нет права на изменение настроек");
    EXPECT_EQ(refusal([&] { admin().setCostingMethod(CostingMethod::fifo); }), "Нет права на изменение настроек");
    EXPECT_EQ(stored("shop_name"), "Магазин");
    EXPECT_EQ(stored("costing_method"), "average");
    // The label layout is the label printer's own business.
    admin().saveLabelSettings({{"label_columns", "3"}});
    EXPECT_EQ(stored("label_columns"), "3");
    EXPECT_THROW(admin().saveLabelSettings({{"shop_name", "Чужой"}}), std::invalid_argument);

    session().logout();
    loginWithPin("2222");
    admin().saveSettings({{"shop_name", "Лавка"}});
    admin().setCostingMethod(CostingMethod::fifo);
    EXPECT_EQ(stored("shop_name"), "Лавка");
    EXPECT_EQ(stored("costing_method"), "fifo");
}

// Copying puts the database path on the clipboard, and the customers switch is stored at once
// without a save button. A new backup replaces the no-backups text with the last copy's line.
TEST_F(SettingsViewTest, DataCardCopiesThePathAndSwitchesCustomersAtOnce) {
    startAndLogin();
    EXPECT_EQ(child<QLabel>(page(), "databasePathText").text().toStdString(), databasePath());
    EXPECT_EQ(child<QLabel>(page(), "lastBackupText").text(), "Резервных копий ещё нет");
    QTest::mouseClick(&child<QToolButton>(page(), "copyPathButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), databasePath());
    EXPECT_EQ(snackBarText(), "Путь скопирован");

    child<QCheckBox>(page(), "customersSwitch").setChecked(true);
    settle();
    EXPECT_EQ(stored("customers_enabled"), "1");

    click(page(), "createBackupButton");
    EXPECT_TRUE(snackBarText().startsWith("Резервная копия создана: ")) << snackBarText().toStdString();
    EXPECT_TRUE(child<QLabel>(page(), "lastBackupText").text().startsWith("Последняя копия: "));
    EXPECT_EQ(child<QPushButton>(page(), "storesButton").text(), "Точка: Магазин");
    EXPECT_EQ(child<QPushButton>(page(), "costingButton").text(), "Себестоимость: средняя");

    for (int width : {1280, 720}) {
        window_->resize(width, 900);
        settle();
        saveScreenshot(*window_, QStringLiteral("settings_page_%1").arg(width));
    }
    // The whole column, the cards below the fold included.
    auto& scroll = child<QScrollArea>(page(), "settingsScroll");
    // The scroll area's inner widget is captured so cards below the visible part appear in the
    // image.
    saveScreenshot(*scroll.widget(), "settings_column_720");
}

// The test is skipped where the folder cannot be marked unchangeable. Otherwise the refusal must
// name the folder, how the mark is cleared, and the filesystem error on its own line. The
// last-backup label must stay as before.
TEST_F(SettingsViewTest, ABackupIntoAFolderTheProgramCannotWriteIsToldInASentenceAndAShortDetail) {
    startAndLogin();
    const std::string backups = dataFolder() + "/backups";
    std::filesystem::create_directories(backups);
    if (const std::string why = UnchangeableMark::whyNotMarkable(backups); !why.empty()) GTEST_SKIP() << why;
    const UnchangeableMark mark(backups);

    click(page(), "createBackupButton");

    const QString said = snackBarText();
    const QString expected = QString::fromStdString(
        "Папка «" + backups +
        "» помечена как неизменяемая: её не может изменить никто, даже владелец. Снять отметку может только "
        "администратор компьютера, например командой «chattr -i " +
        backups + "»\nfilesystem error: cannot set permissions: Operation not permitted [" + backups + "]");
    EXPECT_EQ(said, expected);
    EXPECT_EQ(child<QLabel>(page(), "lastBackupText").text(), "Резервных копий ещё нет");
    for (const ScreenAndWindow& size : kLaptopAndNarrowWindows) {
        const ScopedScreenSize screen(size.screen);
        window_->resize(size.window);
        settle();
        saveScreenshot(*window_, QString("settings-backup-refused-%1").arg(size.window.width()));
    }
}

}  // namespace
}  // namespace kavro::test

namespace kavro::test {
namespace {

// The version chip names the running build, and the check button stays enabled even though no
// check could run.
TEST_F(SettingsViewTest, TheUpdateCardShowsTheRunningVersionAndWhyNoCheckWasPossible) {
    start();
    loginWithPin(defaultPin);
    EXPECT_EQ(child<QLabel>(page(), "updateVersionChip").text(), "Версия 2.1.1");
    // No manifest address is shipped with this build: the start-up check says so, and nothing
    // can be installed.
    EXPECT_EQ(child<QLabel>(page(), "updateStatus").text(), "Адрес сервера обновлений не задан");
    EXPECT_FALSE(child<QPushButton>(page(), "installUpdateButton").isVisible());
    EXPECT_TRUE(child<QPushButton>(page(), "checkUpdatesButton").isEnabled());
}

}  // namespace
}  // namespace kavro::test
