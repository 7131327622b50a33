/*
 * Tests the stores dialog opened from the settings page, and the store and warehouses dialogs it
 * opens on top of itself. The fixture opens the dialog through the page's stores button and finds
 * nested dialogs as children of the dialog that opened them. It reads a store's row through the
 * card named after the store's repository id, and looks up ids by name in the repository, because
 * a new store's id is not known in advance. One test adds a store, makes it current and renames
 * it; the other adds a warehouse and checks the store's warehouse count.
 */
#include "ui/features/settings/stores_dialog.h"

#include <QLineEdit>

#include "data/repositories/stores/stores_repository.h"
#include "settings_test_base.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/settings/store_dialog.h"
#include "ui/features/settings/warehouses_dialog.h"

namespace kavro::test {
namespace {

class StoresDialogTest : public SettingsTest {
protected:
    // Throws rather than returning a null reference, so a missing dialog fails the test at once.
    StoresDialog& open() {
        click(page(), "storesButton");
        auto* dialog = page().findChild<StoresDialog*>();
        if (dialog == nullptr) throw std::logic_error("no stores dialog");
        return *dialog;
    }
    // The card is named "storeCard_" plus the repository id, for example "storeCard_1" for the
    // first store, and the row is the ListRow inside it.
    static ListRow& row(StoresDialog& dialog, std::int64_t id) {
        return *child(dialog, "storeCard_" + QString::number(id)).findChild<ListRow*>();
    }
    // Takes the first child of type Dialog under parent, so it only finds a dialog that the parent
    // widget owns.
    template <class Dialog>
    static Dialog& opened(QWidget& parent) {
        auto* dialog = parent.findChild<Dialog*>();
        if (dialog == nullptr) throw std::logic_error("the dialog did not open");
        return *dialog;
    }
    // An absent and a hidden snack bar both give an empty string, so comparing with "" covers both
    // cases.
    static QString messageIn(QWidget& dialog) {
        auto* bar = dialog.findChild<SnackBar*>("snackBar");
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    // Scans listStores in order and returns the first store whose name matches exactly, so it
    // expects the trimmed name.
    std::int64_t storeNamed(const std::string& name) {
        for (const Store& store : repository().stores().listStores()) {
            if (store.name() == name) return store.id();
        }
        throw std::logic_error("no store " + name);
    }
};

TEST_F(StoresDialogTest, ANewStoreComesWithItsWarehouseAndCanBeMadeCurrent) {
    startAndLogin();
    StoresDialog& dialog = open();
    // The subtitle joins its parts with " · ". Store 1 has no address, so it shows only the
    // warehouse count and the current mark.
    EXPECT_EQ(row(dialog, 1).subtitle(), "1 склад · текущая");
    // The current store offers no make-current button.
    EXPECT_EQ(dialog.findChild<QPushButton*>("makeCurrent_1"), nullptr);

    click(dialog, "newStoreButton");
    StoreDialog& store = opened<StoreDialog>(dialog);
    // A name of spaces alone counts as empty.
    child<QLineEdit>(store, "storeNameField").setText("   ");
    click(store, "storeSave");
    EXPECT_EQ(messageIn(store), "Введите название");
    // After the rejection the same store dialog is still open.
    ASSERT_EQ(dialog.findChild<StoreDialog*>(), &store);
    child<QLineEdit>(store, "storeNameField").setText("  Второй магазин ");
    child<QLineEdit>(store, "storeAddressField").setText(" ул. Ленина, 1 ");
    click(store, "storeSave");
    // Lets pending events run before checking that the saved dialog has closed.
    settle();
    EXPECT_EQ(dialog.findChild<StoreDialog*>(), nullptr);

    const std::int64_t second = storeNamed("Второй магазин");
    EXPECT_EQ(row(dialog, second).title(), "Второй магазин");
    // The name and address are stored trimmed, and a new store already has one warehouse.
    EXPECT_EQ(row(dialog, second).subtitle(), "ул. Ленина, 1 · 1 склад");
    saveScreenshot(dialog, "stores_dialog");

    // The button's name carries the store id, so it can only be built after storeNamed.
    click(dialog, "makeCurrent_" + QString::number(second));
    EXPECT_EQ(repository().stores().currentStoreId(), second);
    EXPECT_EQ(row(dialog, second).subtitle(), "ул. Ленина, 1 · 1 склад · текущая");
    EXPECT_EQ(child<QPushButton>(page(), "storesButton").text(), "Точка: Второй магазин");

    // A rename shows on the page's button only at its next rebuild.
    QTest::mouseClick(&child<QToolButton>(dialog, "editStore_" + QString::number(second)), Qt::LeftButton);
    // The click on the tool button opens the dialog through the event loop, so settle runs before
    // the dialog is looked up.
    settle();
    StoreDialog& rename = opened<StoreDialog>(dialog);
    // The edit dialog opens filled with the store's current name.
    EXPECT_EQ(child<QLineEdit>(rename, "storeNameField").text(), "Второй магазин");
    child<QLineEdit>(rename, "storeNameField").setText("У вокзала");
    click(rename, "storeSave");
    // The dialog's row takes the new name at once; the page's button does not change until load
    // rebuilds the page.
    EXPECT_EQ(row(dialog, second).title(), "У вокзала");
    admin().load();
    EXPECT_EQ(child<QPushButton>(page(), "storesButton").text(), "Точка: У вокзала");
}

TEST_F(StoresDialogTest, AWarehouseAddedRaisesTheStoresCount) {
    startAndLogin();
    StoresDialog& dialog = open();
    QTest::mouseClick(&child<QToolButton>(dialog, "warehouses_1"), Qt::LeftButton);
    settle();
    WarehousesDialog& warehouses = opened<WarehousesDialog>(dialog);
    EXPECT_EQ(warehouses.findChildren<ListRow*>("warehouseRow").size(), 1);
    // The single starting warehouse is the main one, which the subtitle names as the place
    // receipts go.
    EXPECT_EQ(warehouses.findChildren<ListRow*>("warehouseRow")[0]->subtitle(), "основной — сюда попадают поступления");

    child<QLineEdit>(warehouses, "warehouseNameField").setText("  ");
    click(warehouses, "addWarehouseButton");
    // A blank warehouse name is rejected with the same message as a blank store name.
    EXPECT_EQ(messageIn(warehouses), "Введите название");
    child<QLineEdit>(warehouses, "warehouseNameField").setText(" Подсобка ");
    click(warehouses, "addWarehouseButton");
    // After an add the field is emptied, ready for the next name.
    EXPECT_TRUE(child<QLineEdit>(warehouses, "warehouseNameField").text().isEmpty());
    ASSERT_EQ(warehouses.findChildren<ListRow*>("warehouseRow").size(), 2);
    // The new warehouse is listed after the main one, with its name trimmed.
    EXPECT_EQ(warehouses.findChildren<ListRow*>("warehouseRow")[1]->title(), "Подсобка");
    saveScreenshot(warehouses, "warehouses_dialog");

    click(warehouses, "closeWarehousesButton");
    // Closing the warehouses dialog refreshes the store's row, which now counts two warehouses.
    EXPECT_EQ(row(dialog, 1).subtitle(), "2 склада · текущая");
}

}  // namespace
}  // namespace kavro::test
