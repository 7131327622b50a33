/*
 * Exercises the restore-backup dialog and AdminViewModel's restore path. The fixture opens the
 * dialog from the page, picks a backup by clicking its radio row and types the confirmation word,
 * which is what enables restoreAccept. Tests cover the empty state, the confirmation rule, and a
 * restore removing later data from the inventory, the sale search, the repository and the cart.
 * They also cover a refused file leaving the dialog open with its choice. Other tests call
 * admin().restoreBackup directly to check which paths are accepted, that an employee absent from
 * the restored file is logged out, and that a damaged database can be copied and replaced.
 */
#include "ui/features/settings/restore_backup_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/errors/format_exception.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/damaged_file.h"
#include "data/services/database/database_service.h"
#include "domain/stock/product_input.h"
#include "settings_test_base.h"
#include "support/open_files.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro::test {
namespace {

class RestoreBackupDialogTest : public SettingsTest {
protected:
    // Throws when the click produced no dialog, so a test stops instead of using a null reference.
    RestoreBackupDialog& open() {
        click(page(), "restoreButton");
        auto* dialog = page().findChild<RestoreBackupDialog*>();
        if (dialog == nullptr) throw std::logic_error("no restore dialog");
        return *dialog;
    }
    // Rows are the radio buttons named backupRow, in the order the dialog lists them. The click
    // lands 8 pixels in from the left edge at half height, on the button's indicator side, and
    // settle lets the dialog reveal and focus the confirmation field.
    static void choose(RestoreBackupDialog& dialog, int row) {
        QList<QRadioButton*> rows = dialog.findChildren<QRadioButton*>("backupRow");
        ASSERT_GT(rows.size(), row);
        QTest::mouseClick(rows[row], Qt::LeftButton, {}, QPoint(8, rows[row]->height() / 2));
        settle();
    }
    // setText replaces the whole field at once, so each case starts from an empty field rather
    // than from the previous text.
    static void confirm(RestoreBackupDialog& dialog, const QString& word) {
        child<QLineEdit>(dialog, "restoreConfirmationField").setText(word);
        settle();
    }
    static bool restoreEnabled(RestoreBackupDialog& dialog) {
        return child<QPushButton>(dialog, "restoreAccept").isEnabled();
    }
    // Saves a product priced 9900 minor units (99,00) with 3 in stock. It then reloads the
    // inventory view model so later checks of its product list include the new product.
    Product addProduct(const std::string& name) {
        ProductInput input;
        input.name = name;
        input.price = Money::fromMinor(9900);
        input.openingStock = 3;
        const Product product = repository().products().saveProduct(input);
        inventory().load();
        settle();
        return product;
    }
    InventoryViewModel& inventory() { return app().registry().get<InventoryViewModel>(); }
    PosViewModel& pos() { return app().registry().get<PosViewModel>(); }
    static bool listed(const std::vector<Product>& products, const std::string& name) {
        return std::any_of(products.begin(), products.end(), [&](const Product& p) { return p.name() == name; });
    }
};

// With no backup made yet, only the no-backups text shows; the list and the confirmation field
// stay hidden and restore stays disabled.
TEST_F(RestoreBackupDialogTest, WithoutBackupsThereIsNothingToChooseOrConfirm) {
    startAndLogin();
    RestoreBackupDialog& dialog = open();
    EXPECT_TRUE(child(dialog, "noBackupsText").isVisible());
    EXPECT_FALSE(child(dialog, "backupList").isVisible());
    EXPECT_FALSE(child(dialog, "restoreConfirmationField").isVisible());
    EXPECT_FALSE(restoreEnabled(dialog));
    saveScreenshot(dialog, "restore_no_backups");
}

// The field appears only after a row is chosen. The cases trace the rule: blanks around the word
// are trimmed and case is ignored. An inner blank, a missing letter, an extra sign or an empty
// field each keep restore disabled.
TEST_F(RestoreBackupDialogTest, OnlyTheWordTypedInAnyCaseWithBlanksAroundEnablesTheRestore) {
    startAndLogin();
    admin().createBackup();
    RestoreBackupDialog& dialog = open();
    EXPECT_FALSE(child(dialog, "restoreConfirmationField").isVisible());
    choose(dialog, 0);
    // The field that appears takes the typing of the word at once.
    EXPECT_EQ(QApplication::focusWidget(), &child<QLineEdit>(dialog, "restoreConfirmationField"));
    ASSERT_TRUE(child(dialog, "restoreConfirmationField").isVisible());
    const struct {
        const char* typed;
        bool enables;
    } cases[] = {
        {"ВОССТАНОВИТЬ", true},   {" восстановить ", true}, {"Восстановить", true},   {"", false},
        {"ВОССТАН ОВИТЬ", false}, {"ВОССТАНОВИТ", false},   {"ВОССТАНОВИТЬ!", false},
    };
    for (const auto& c : cases) {
        confirm(dialog, QString::fromUtf8(c.typed));
        EXPECT_EQ(restoreEnabled(dialog), c.enables) << c.typed;
    }
    // The row text starts with the backup file name and ends with its size in kilobytes. The size
    // uses a comma decimal and a non-breaking space (U+00A0) before the unit.
    const QString subtitle = dialog.findChildren<QRadioButton*>("backupRow")[0]->text();
    EXPECT_TRUE(subtitle.startsWith("kavro-")) << subtitle.toStdString();
    // The size in the Russian form: "364,0 КБ", never "0.4 МБ".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("· \\d+,\\d\u00a0КБ$")).match(subtitle).hasMatch())
        << subtitle.toStdString();
    saveScreenshot(dialog, "restore_chosen");
}

// Milk is saved before the backup; kefir is added after it and put in the cart during an open
// shift. After the restore, kefir must be absent from every place that held it, while milk
// remains.
TEST_F(RestoreBackupDialogTest, AfterARestoreAProductAddedLaterIsGoneEverywhereAndTheCartIsEmpty) {
    startAndLogin();
    addProduct("Молоко");
    admin().createBackup();
    const Product later = addProduct("Кефир");
    session().openShift();
    pos().add(later);
    ASSERT_EQ(pos().cart().size(), 1u);
    ASSERT_TRUE(listed(*inventory().products(), "Кефир"));

    RestoreBackupDialog& dialog = open();
    choose(dialog, 0);
    confirm(dialog, " восстановить ");
    click(dialog, "restoreAccept");

    // A successful restore closes the dialog. The page's snack bar then names the copy of the
    // replaced database.
    EXPECT_EQ(page().findChild<RestoreBackupDialog*>(), nullptr);
    EXPECT_TRUE(snackBarText().startsWith("База восстановлена. Копия прежней: ")) << snackBarText().toStdString();
    EXPECT_TRUE(pos().cart().empty());
    EXPECT_FALSE(listed(*inventory().products(), "Кефир"));
    EXPECT_TRUE(listed(*inventory().products(), "Молоко"));
    EXPECT_FALSE(listed(pos().searchProducts(""), "Кефир"));
    EXPECT_FALSE(listed(repository().products().listProducts(true), "Кефир"));
    // The administrator is in the restored file too and stays logged in, with the restore in the log.
    ASSERT_TRUE(session().employee().has_value());
    EXPECT_EQ(admin().auditLog("backup.restored").size(), 1u);
    // The reads off the UI thread are on the restored file too.
    AuditLogModel model(app().registry().get<BackgroundReads>());
    model.setFilter(std::string("backup.restored"));
    app().registry().get<BackgroundReads>().waitIdle();
    EXPECT_EQ(model.rowCount(), 1);
    // Nothing, the search index included, still reads the replaced file.
    EXPECT_EQ(deletedFilesHeldOpen(dataFolder()), std::vector<std::string>());
}

// A non-database file dated one hour ahead is listed as the first of two rows, and restoring it
// fails. The dialog stays open, shows the refusal in its own snack bar, keeps restore enabled so
// the choice can be retried, and logs no backup.restored.
TEST_F(RestoreBackupDialogTest, ARefusedBackupIsShownInTheDialogWhichKeepsItsChoice) {
    startAndLogin();
    const std::filesystem::path folder = std::filesystem::path(admin().createBackup()).parent_path();
    {
        std::ofstream text(folder / "zz-notes.db");
        text << "not a database";
    }
    // The future modification time puts this text file ahead of the real backup, so row 0 is the
    // file that must be refused.
    std::filesystem::last_write_time(folder / "zz-notes.db",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    RestoreBackupDialog& dialog = open();
    ASSERT_EQ(dialog.findChildren<QRadioButton*>("backupRow").size(), 2);
    choose(dialog, 0);
    confirm(dialog, "ВОССТАНОВИТЬ");
    click(dialog, "restoreAccept");

    ASSERT_EQ(page().findChild<RestoreBackupDialog*>(), &dialog);
    auto* bar = dialog.findChild<SnackBar*>("snackBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().startsWith("Это не файл резервной копии: ")) << bar->text().toStdString();
    EXPECT_TRUE(restoreEnabled(dialog));
    EXPECT_TRUE(admin().auditLog("backup.restored").empty());
}

// The backup is taken before the employee with PIN 2222 exists. The second start() lets that
// employee log in. Restoring the older file, which lacks them, must clear the session and leave
// the desktop shell.
TEST_F(RestoreBackupDialogTest, AnEmployeeMissingFromTheRestoredFileIsLoggedOut) {
    start();
    const std::string backup = repository().backups().createBackup();
    repository().employees().saveEmployee(std::nullopt, "Олег", {"sell", "manage_settings"}, "2222", "cashier");
    start();
    loginWithPin("2222");
    admin().restoreBackup(backup);
    settle();
    EXPECT_FALSE(session().employee().has_value());
    EXPECT_EQ(qobject_cast<DesktopShell*>(home()), nullptr) << "the shell is still shown";
}

// A copy of a listed backup placed elsewhere, a path that does not exist and an empty path all
// fail with the same FormatException message, and no restore is logged. A path that reaches a
// listed file through ".." is accepted.
TEST_F(RestoreBackupDialogTest, OnlyAFileListedInTheBackupsFolderIsRestored) {
    startAndLogin();
    const std::filesystem::path listed = admin().createBackup();
    const std::filesystem::path outside = home_.path() / "elsewhere.db";
    std::filesystem::copy_file(listed, outside);
    const std::string refusal = "Восстановить можно только копию из папки резервных копий";
    // Each path that restores without throwing is reported as a failure. One that throws must
    // carry exactly the refusal text.
    for (const std::filesystem::path& path : {outside, home_.path() / "missing.db", std::filesystem::path()}) {
        try {
            admin().restoreBackup(path.string());
            ADD_FAILURE() << "restored " << path;
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), refusal) << path;
        }
    }
    EXPECT_TRUE(admin().auditLog("backup.restored").empty());
    // Another spelling of a listed file is the same file.
    const std::filesystem::path spelled = listed.parent_path() / ".." / "backups" / listed.filename();
    EXPECT_NO_THROW(admin().restoreBackup(spelled.string()));
}

TEST_F(RestoreBackupDialogTest, ADamagedFileLetsTheAdministratorInToCopyItAndRestoreABackup) {
    start();
    addProduct("Молоко");
    // A healthy copy named with the sound prefix is taken while only milk exists; kefir is added
    // after it.
    const std::string sound = repository().database().backupSync("sound");
    addProduct("Кефир");
    // The window is closed and events settled before the file is overwritten, so the running app
    // is not using it while its root page changes.
    window_.reset();
    settle();
    scribbleRootPage(databasePath(), "patents");

    start();
    // Even with the damaged file, login reaches the shell and no message is shown.
    loginWithPin(defaultPin);
    ASSERT_NE(qobject_cast<DesktopShell*>(home()), nullptr) << snackBarText().toStdString();
    EXPECT_EQ(snackBarText(), "");

    // The damaged file is copied as it is, and the copy is reported.
    click(page(), "createBackupButton");
    EXPECT_TRUE(snackBarText().startsWith("Резервная копия создана: ")) << snackBarText().toStdString();
    // Two backups exist: the healthy one and the copy of the damaged file just made.
    ASSERT_EQ(admin().backups().size(), 2u);
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window_->resize(size);
        settle();
        saveScreenshot(*window_, QString("settings_damaged_file_%1").arg(size.width()));
    }

    RestoreBackupDialog& dialog = open();
    const QList<QRadioButton*> rows = dialog.findChildren<QRadioButton*>("backupRow");
    // The test does not rely on the order of the two copies, so the healthy row is found by its
    // name prefix.
    const int soundRow = rows[0]->text().startsWith("sound-") ? 0 : 1;
    ASSERT_TRUE(rows[soundRow]->text().startsWith("sound-"));
    choose(dialog, soundRow);
    confirm(dialog, "ВОССТАНОВИТЬ");
    saveScreenshot(dialog, "restore_damaged_file");
    click(dialog, "restoreAccept");

    EXPECT_EQ(page().findChild<RestoreBackupDialog*>(), nullptr);
    EXPECT_TRUE(snackBarText().startsWith("База восстановлена. Копия прежней: ")) << snackBarText().toStdString();
    // An empty writeRefusal and a product saved afterwards show that the restored database accepts
    // writes again.
    EXPECT_EQ(repository().database().writeRefusal(), "");
    EXPECT_TRUE(listed(*inventory().products(), "Молоко"));
    EXPECT_FALSE(listed(*inventory().products(), "Кефир"));
    EXPECT_NO_THROW(addProduct("Сметана"));
}

}  // namespace
}  // namespace kavro::test
