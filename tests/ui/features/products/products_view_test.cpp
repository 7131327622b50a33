/*
 * Tests the goods page, its row menu, the product dialog and the label-print dialog by driving
 * real widgets and checking the repository and view models afterwards. ProductsViewTest builds one
 * ProductsView per test lazily in page() and attaches a QAbstractItemModelTester to its model, so
 * any breach of the item model contract fails at once. Tests normally log in through loginAs
 * before the page is first built, and add goods through the repository followed by
 * inventory().load(). Some tests drive the whole window_ through its side bar instead of the
 * standalone page. LabelDialogTest opens the label dialog as admin and checks the jobs recorded in
 * printing_.
 */
#include "ui/features/products/products_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include <qpa/qwindowsysteminterface.h>

#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/database_service.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_card_view.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/product_row_menu.h"
#include "ui/features/products/product_table_model.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using Column = ProductTableModel::Column;

// Every combination of the print right, the edit right and the archive flag, with the expected
// item values in order: print never shows on archived goods, and the edit right brings edit,
// archive and delete, or restore and delete in the archive.
TEST(ProductRowMenuTest, ItemsFollowTheRightsAndTheListShown) {
    struct Case {
        bool canPrint;
        bool canEdit;
        bool archived;
        QStringList values;
    };
    const Case cases[] = {
        {false, false, false, {}},
        {false, false, true, {}},
        {true, false, false, {"print"}},
        {true, false, true, {}},
        {false, true, false, {"edit", "archive", "delete"}},
        {false, true, true, {"restore", "delete"}},
        {true, true, false, {"print", "edit", "archive", "delete"}},
        {true, true, true, {"restore", "delete"}},
    };
    for (const Case& c : cases) {
        ProductRights rights;
        rights.canPrint = c.canPrint;
        rights.canEdit = c.canEdit;
        QStringList values;
        for (const ProductMenuItem& item : productRowMenu(rights, c.archived)) {
            values << item.value;
            // Only the delete item carries the warning flag.
            EXPECT_EQ(item.warning, item.value == "delete");
        }
        EXPECT_EQ(values, c.values) << c.canPrint << c.canEdit << c.archived;
    }
    // Aggregate initialisation sets the first three fields in declaration order, so canPrint,
    // canEdit and the third field are all true.
    ProductRights all{true, true, true};
    const auto items = productRowMenu(all, false);
    EXPECT_EQ(items.front().text, "Печать QR-этикетки");
    EXPECT_EQ(items.back().text, "Удалить навсегда");
    EXPECT_EQ(productRowMenu(all, true).front().text, "Вернуть из архива");
}

class ProductsViewTest : public UiTest {
protected:
    void SetUp() override { start(); }

    // The view model is taken from the app's registry, the same instance the page is built from.
    InventoryViewModel& inventory() { return app().registry().get<InventoryViewModel>(); }

    // Saves a fresh employee with these permissions and PIN 5831; for the admin role the login
    // types defaultPin instead of 5831.
    void loginAs(const std::set<std::string>& permissions, const std::string& role = "cashier") {
        repository().employees().saveEmployee(std::nullopt, "Продавец", permissions, "5831", role);
        loginWithPin(role == "admin" ? QString(defaultPin) : QStringLiteral("5831"));
    }

    // Prices are in minor units and the stock goes in as opening stock; inventory().load() follows
    // the save so the view model lists the new product.
    Product addProduct(const std::string& name, std::int64_t priceMinor, double stock = 0,
                       const std::string& barcode = {}, std::int64_t costMinor = 0, const std::string& unit = "шт") {
        ProductInput input;
        input.name = name;
        input.unit = unit;
        input.barcode = barcode;
        input.price = Money::fromMinor(priceMinor);
        input.cost = Money::fromMinor(costMinor);
        input.openingStock = stock;
        const Product saved = repository().products().saveProduct(input);
        inventory().load();
        return saved;
    }

    // The page in a window of the width, as the shell would show it.
    ProductsView& page(int width = 1100) {
        if (!page_) {
            page_ = std::make_unique<ProductsView>(app().registry());
            page_->setObjectName("productsPage");
            AppTheme::apply(*page_);
            // Fatal reporting stops the test at the first model change that breaks the contract.
            modelTester_ = std::make_unique<QAbstractItemModelTester>(
                &page_->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        page_->resize(width, 700);
        page_->show();
        settle();
        return *page_;
    }

    // Goes through page(), so it builds the page if needed and resizes it to 1100 wide on every
    // call.
    template <class T>
    T* find(const char* name) {
        return page().findChild<T*>(name);
    }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }
    // Empty when the page has no snack bar or its bar is hidden, so a stale message does not
    // count.
    QString pageMessage() {
        auto* bar = SnackBar::existing(&page());
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    static QString dialogMessage(QWidget& dialog) {
        auto* bar = SnackBar::existing(&dialog);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }

    ConfirmDialog* question() { return page().findChild<ConfirmDialog*>(); }
    static QString titleOf(ConfirmDialog& dialog) { return dialog.findChild<QLabel*>("confirmTitle")->text(); }
    static QString textOf(ConfirmDialog& dialog) { return dialog.findChild<QLabel*>("confirmContent")->text(); }

    static QLineEdit* field(QWidget& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }
    // A field's error is read from a label named after it with "Error" appended; a missing or
    // hidden label reads as no error.
    static QString errorOf(QWidget& dialog, const char* name) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name) + "Error");
        return label != nullptr && !label->isHidden() ? label->text() : QString();
    }
    static void click(QWidget& dialog, const char* name) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
        settle();
    }

    std::unique_ptr<ProductsView> page_;
    // Checks every change of the goods table's model against the item model contract.
    std::unique_ptr<QAbstractItemModelTester> modelTester_;
};

// A cashier who may print labels but not edit: a tick column, no cost column, the labels button
// visible but disabled at zero, no new or delete buttons, and a row menu for printing.
TEST_F(ProductsViewTest, RightsDecideColumnsButtonsAndMenus) {
    addProduct("Чай", 10000, 3);
    loginAs({"sell", "print_labels"});
    ProductsView& view = page();
    ProductTableModel& model = view.model();
    // columnOf returns -1 for a column the current rights leave out.
    EXPECT_GE(model.columnOf(Column::check), 0);
    EXPECT_EQ(model.columnOf(Column::cost), -1) << "no purchase column without view_costs";
    EXPECT_TRUE(button("printLabelsButton")->isVisible());
    EXPECT_EQ(button("printLabelsButton")->text(), "Этикетки (0)");
    EXPECT_FALSE(button("printLabelsButton")->isEnabled());
    EXPECT_FALSE(button("newProductButton")->isVisible());
    EXPECT_FALSE(button("deleteProductsButton")->isVisible());
    // The print right alone is enough to give a row a menu.
    EXPECT_TRUE(model.index(0, model.columnOf(Column::menu)).data(ProductTableModel::hasMenuRole).toBool());

    // Tapping a name opens nothing for who may not edit.
    auto* table = find<QTableView>("productsTable");
    // A click on the name cell is where an editor would open the product; without the edit right
    // no dialog may appear.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model.index(0, model.columnOf(Column::name))).center());
    settle();
    EXPECT_EQ(view.findChild<ProductDialog*>(), nullptr);

    // The menu holds the one item, and ticking a row enables the labels button.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model.index(0, model.columnOf(Column::menu))).center());
    settle();
    auto* menu = view.findChild<QMenu*>("productRowMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "Печать QR-этикетки");
    // Only the delete item has an icon, and the print item must not share it.
    EXPECT_TRUE(menu->actions().front()->icon().isNull()) << "the delete icon belongs to the delete item only";
    menu->close();
    // Ticking through the model updates the button's count and enables it at once, without
    // settling.
    model.setData(model.index(0, model.columnOf(Column::check)), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(button("printLabelsButton")->text(), "Этикетки (1)");
    EXPECT_TRUE(button("printLabelsButton")->isEnabled());
}

// With neither the print nor the edit right there is no tick column, no row menu and no labels
// button, though view_costs brings the cost column.
TEST_F(ProductsViewTest, WithoutEitherRightThereIsNoSelectionAndNoMenu) {
    addProduct("Чай", 10000, 3);
    loginAs({"sell", "view_costs"});
    ProductTableModel& model = page().model();
    EXPECT_EQ(model.columnOf(Column::check), -1);
    EXPECT_GE(model.columnOf(Column::cost), 0);
    // Without a tick column, column 0 carries no check state at all, not even unchecked.
    EXPECT_FALSE(model.index(0, 0).data(ProductTableModel::hasMenuRole).toBool());
    EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(button("printLabelsButton")->isVisible());
    // The empty-list notice stays hidden while one product is listed.
    EXPECT_EQ(find<QLabel>("productsEmpty")->isVisible(), false);
}

// As admin with two products: the archive switch, the header count, and how searching, archiving
// and switching lists change the selection.
TEST_F(ProductsViewTest, ArchiveSwitchSearchAndSelection) {
    loginAs({}, "admin");
    const Product tea = addProduct("Чай чёрный", 10000, 3);
    const Product coffee = addProduct("Кофе", 30000, 2);
    ProductsView& view = page();
    auto* archiveSwitch = find<QWidget>("productsArchiveSwitch");
    // The switch is hidden while nothing is archived.
    EXPECT_FALSE(archiveSwitch->isVisible()) << "hidden while the archive is empty";
    EXPECT_EQ(view.findChild<PageHeader*>()->subtitle(), "2 позиции в каталоге");

    ProductTableModel& model = view.model();
    model.setSelected(tea.id(), true);
    model.setSelected(coffee.id(), true);
    EXPECT_EQ(button("deleteProductsButton")->text(), "Удалить (2)");
    // Searching keeps the selection but counts only what is shown.
    find<QLineEdit>("productSearchField")->setText("чай");
    settle();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(button("deleteProductsButton")->text(), "Удалить (1)");
    // The field's own clear action restores the full list and the count of 2.
    find<QLineEdit>("productSearchField")->findChild<QAction*>("clearProductSearch")->trigger();
    settle();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(button("deleteProductsButton")->text(), "Удалить (2)");

    // Archiving asks first; the archived product leaves the selection.
    view.act("archive", tea);
    settle();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(titleOf(*question()), "Архивировать товар?");
    EXPECT_EQ(textOf(*question()),
              "Чай чёрный\n\nТовар исчезнет из кассы и каталога, но останется в архиве — его "
              "можно вернуть в любой момент.");
    QTest::mouseClick(question()->findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
    settle();
    // After confirming, one row remains, tea leaves the selection, and the switch appears with one
    // product on each side.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.isSelected(tea.id()));
    EXPECT_TRUE(archiveSwitch->isVisible());
    EXPECT_EQ(view.findChild<QPushButton*>("activeSegment")->text(), "Активные (1)");
    EXPECT_EQ(view.findChild<QPushButton*>("archiveSegment")->text(), "Архив (1)");

    // Switching clears the selection; restoring happens at once.
    QTest::mouseClick(view.findChild<QPushButton*>("archiveSegment"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(model.isSelected(coffee.id()));
    EXPECT_EQ(view.findChild<PageHeader*>()->subtitle(), "1 позиция в архиве");
    // The archive list offers neither new products nor label printing.
    EXPECT_FALSE(button("newProductButton")->isVisible());
    EXPECT_FALSE(button("printLabelsButton")->isVisible());
    // Restoring asks nothing and acts at once, leaving the archive empty.
    view.act("restore", model.productAt(0));
    settle();
    // The switch stays while the archive is being shown, even though it has just become empty.
    EXPECT_TRUE(archiveSwitch->isVisible()) << "stays while the archive is shown";
    EXPECT_TRUE(find<QLabel>("productsEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("productsEmpty")->text(), "Архив пуст.");
}

// Deleting asks first; the question names at most eight products, then a count of the rest, and
// says how much sales and document history refers to them.
TEST_F(ProductsViewTest, DeletionAsksWithUsageAndAtMostEightNames) {
    loginAs({}, "admin");
    std::vector<Product> products;
    for (int i = 1; i <= 10; ++i) products.push_back(addProduct("Товар " + std::to_string(i), 1000, 0));
    ProductsView& view = page();

    // One product used nowhere: the text says so and suggests the archive.
    view.askToDelete({products[0]});
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(titleOf(*question()), "Удалить товар навсегда?");
    EXPECT_EQ(textOf(*question()),
              "Товар 1\n\nТовар не участвовал в продажах и накладных.\n\nДействие нельзя "
              "отменить. Если товар может понадобиться позже — лучше отправить его в архив.");
    // Rejecting the question, as dismissing it would, must delete nothing.
    question()->reject();
    settle();
    EXPECT_EQ(inventory().productCount(), 10) << "dismissed means no";

    // A receipt document with one line for product 2 gives the later question one document line to
    // report.
    inventory().createDocument(
        {DocumentLineInput{.cost = Money::fromMinor(500), .product = products[1], .quantity = 4}}, "Поставка",
        std::nullopt, std::nullopt, "receipt");
    std::vector<Product> nine(products.begin(), products.begin() + 9);
    view.askToDelete(nine);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(titleOf(*question()), "Удалить 9 товаров навсегда?");
    const QStringList lines = textOf(*question()).split('\n');
    EXPECT_EQ(lines.mid(0, 9), (QStringList{"Товар 1", "Товар 2", "Товар 3", "Товар 4", "Товар 5", "Товар 6", "Товар 7",
                                            "Товар 8", "… и ещё 1"}));
    EXPECT_EQ(lines[10],
              "В продажах: 0 строк, в накладных: 1 строка. Они останутся в отчётах со старым названием и "
              "ценой, но карточка товара исчезнет навсегда.");
    question()->reject();
    settle();

    // Ten products: the line after the eight names reads "… и ещё 2" for 10 − 8.
    view.askToDelete(products);
    EXPECT_EQ(titleOf(*question()), "Удалить 10 товаров навсегда?");
    EXPECT_EQ(textOf(*question()).split('\n')[8], "… и ещё 2");
    // Accepting deletes all ten, the product used by the document among them, and the page reports
    // the count.
    QTest::mouseClick(question()->findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
    settle();
    EXPECT_EQ(inventory().productCount(), 0);
    EXPECT_EQ(pageMessage(), "Удалено товаров: 10");
}

// The row menu at the right edge of a narrow window, in the table and on a card, opens within it.
TEST_F(ProductsViewTest, TheRowMenuOpensWithinTheWindow) {
    const ScopedScreenSize laptop(QSize(1366, 768));
    loginAs({}, "admin");
    addProduct("Чай", 1000, 0);
    // page_ already exists after the first pass, so the second width resizes the same page rather
    // than building a new one.
    for (const int width : {700, 900}) {
        SCOPED_TRACE(width);
        ProductsView& view = page(width);
        auto* table = view.findChild<QTableView*>("productsTable");
        auto* cards = view.findChild<QListView*>("productCards");
        if (table->isVisible()) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(view.model().index(0, view.model().columnOf(Column::menu))).center());
        } else {
            ASSERT_TRUE(cards->isVisible());
            // On a card the menu is reached through the area menuArea gives for that card's
            // rectangle.
            const QRect card = cards->visualRect(view.model().index(0, 0));
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, ProductCardView::menuArea(card).center());
        }
        settle();
        auto* menu = view.findChild<QMenu*>("productRowMenu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        // The page's rectangle in global coordinates, to compare with the menu's geometry, which
        // is global for a top-level popup.
        const QRect window(view.mapToGlobal(QPoint(0, 0)), view.size());
        EXPECT_TRUE(window.contains(menu->geometry()))
            << "menu at x " << menu->geometry().left() << ".." << menu->geometry().right() << " in a window of "
            << window.left() << ".." << window.right();
        menu->close();
        settle();
    }
}

// The delete confirmation reached from a single product names it, and once the list is empty the
// notice invites adding the first product.
TEST_F(ProductsViewTest, SingleDeletionFromTheMenuNamesTheProduct) {
    loginAs({}, "admin");
    const Product tea = addProduct("Чай", 1000, 0);
    ProductsView& view = page();
    auto* table = find<QTableView>("productsTable");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(view.model().index(0, view.model().columnOf(Column::menu))).center());
    settle();
    auto* menu = view.findChild<QMenu*>("productRowMenu");
    ASSERT_NE(menu, nullptr);
    for (const QAction* action : menu->actions()) {
        // An action has an icon exactly when it is the delete item.
        EXPECT_EQ(!action->icon().isNull(), action->objectName() == "menu_delete") << action->text().toStdString();
    }
    menu->close();
    // The menu is closed and the action run through act(), as choosing its delete item would.
    view.act("delete", tea);
    QTest::mouseClick(question()->findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
    settle();
    EXPECT_EQ(pageMessage(), "Товар «Чай» удалён");
    // This empty text differs from the archive's "Архив пуст.", checked earlier.
    EXPECT_EQ(find<QLabel>("productsEmpty")->text(), "Товары не найдены. Добавьте первую позицию.");
}

// The table is shown from 760 pixels of list area and cards below that: the page at 760 + 48 = 808
// pixels shows the table, at 807 it shows the cards.
TEST_F(ProductsViewTest, TableFromSevenHundredSixtyPixelsAndCardsBelow) {
    loginAs({}, "admin");
    addProduct("Чай чёрный", 15000, 5, "4600001", 9950);
    addProduct("Кофе молотый «Утро»", 42050, 1.5, "4600002", 30000, "кг");
    // Sugar has a minimum stock of 10 but only 3 on hand, so its stock cell gets the colour
    // checked below.
    ProductInput low;
    low.name = "Сахар";
    low.category = "Бакалея";
    low.price = Money::fromMinor(8900);
    low.minStock = 10;
    low.openingStock = 3;
    repository().products().saveProduct(low);
    inventory().load();

    ProductsView& wide = page(760 + 48);
    EXPECT_TRUE(wide.showsTable()) << "exactly 760 pixels of list area shows the table";
    saveScreenshot(wide, "products_table");
    const ProductTableModel& model = wide.model();
    // Rows sort by name, so coffee, sugar and tea fall at rows 0, 1 and 2.
    const int coffee = 0;  // by name: coffee, sugar, tea
    const int sugar = 1;
    EXPECT_EQ(model.index(sugar, model.columnOf(Column::stock)).data().toString(), "3 шт");
    EXPECT_EQ(model.index(sugar, model.columnOf(Column::stock)).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0xD9, 0x77, 0x06));
    // Coffee has no category and shows a dash.
    EXPECT_EQ(model.index(0, model.columnOf(Column::category)).data().toString(), "—");
    // 1,5 kg reads "1,50 кг", with a comma and two decimals, while sugar's whole 3 pieces read "3
    // шт".
    EXPECT_EQ(model.index(coffee, model.columnOf(Column::stock)).data().toString(), "1,50 кг");

    // The same page object is resized, so model, taken from the wider call, remains the page's
    // model.
    ProductsView& narrow = page(760 + 47);
    EXPECT_FALSE(narrow.showsTable());
    EXPECT_TRUE(narrow.findChild<ProductCardView*>()->isVisible());
    // Cards show category and stock joined in one subtitle.
    EXPECT_EQ(model.index(sugar, 0).data(ProductTableModel::subtitleRole).toString(), "Бакалея · 3 шт");
    saveScreenshot(narrow, "products_cards");

    // A card's tick box selects; the rest of the card opens the dialog.
    auto* cards = narrow.findChild<ProductCardView*>();
    const QRect card = cards->visualRect(model.index(0, 0));
    // A click on the tick area selects without opening; the row is read back as selected without
    // settling.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, ProductCardView::checkArea(card).center());
    EXPECT_TRUE(model.isSelected(model.productAt(0).id()));
    // A click anywhere else on the card opens the product dialog.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.center());
    settle();
    EXPECT_NE(narrow.findChild<ProductDialog*>(), nullptr);
}

// A new-product form fills in a unit of "шт" and an opening stock of 0, hides the stock field, and
// offers no save-and-print button without the print right.
TEST_F(ProductsViewTest, NewProductFormReadsAndRefusesAsTyped) {
    loginAs({"sell", "edit_products", "view_costs"});
    ProductDialog& dialog = *page().openProductDialog(std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), "Новый товар");
    EXPECT_EQ(field(dialog, "productUnitField")->text(), "шт");
    EXPECT_EQ(field(dialog, "productOpeningStockField")->text(), "0");
    EXPECT_TRUE(field(dialog, "productStockField")->isHidden());
    EXPECT_EQ(dialog.findChild<QPushButton*>("saveAndPrintProductButton"), nullptr);

    // A name of spaces alone counts as empty.
    field(dialog, "productNameField")->setText("   ");
    field(dialog, "productPriceField")->setText("1 250,50");
    click(dialog, "saveProductButton");
    EXPECT_EQ(errorOf(dialog, "productNameField"), "Обязательное поле");
    EXPECT_EQ(inventory().productCount(), 0);

    // A slip in a number is named under its field, never saved as zero.
    field(dialog, "productNameField")->setText("Печенье");
    // The price ends in a letter where a digit belongs and the minimum holds a unit; both must be
    // refused as numbers, not read as zero.
    field(dialog, "productPriceField")->setText("12,5О");
    field(dialog, "productMinStockField")->setText("2 шт");
    click(dialog, "saveProductButton");
    // Once filled, the name's error goes away while the number errors show.
    EXPECT_EQ(errorOf(dialog, "productNameField"), "");
    EXPECT_EQ(errorOf(dialog, "productPriceField"), "Введите число");
    EXPECT_EQ(errorOf(dialog, "productMinStockField"), "Введите число");
    EXPECT_EQ(inventory().productCount(), 0);
    ASSERT_TRUE(dialog.isVisible());

    QSignalSpy saved(&dialog, &ProductDialog::saved);
    // With a no-break space grouping the thousands, "1 250,50" reads as 125050 minor; "990" gives
    // 99000, and an empty minimum stock saves as 0.
    field(dialog, "productPriceField")->setText(QStringLiteral("1\u00A0250,50"));
    field(dialog, "productMinStockField")->setText("");
    field(dialog, "productCostField")->setText("990");
    click(dialog, "saveProductButton");
    ASSERT_EQ(saved.count(), 1);
    const Product product = repository().products().listProducts().front();
    EXPECT_EQ(product.priceMoney().minor(), 125050);
    EXPECT_EQ(product.costMoney().minor(), 99000);
    EXPECT_EQ(product.minStock(), 0);
}

// A name is typed into the open dialog, or pasted there where no key gives the character; one
// that shows nothing, or holds a direction mark, is refused and nothing is saved.
TEST_F(ProductsViewTest, ANameThatLooksBlankIsRefusedAsTyped) {
    loginAs({"sell", "edit_products"});
    ProductDialog& dialog = *page().openProductDialog(std::nullopt);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* name = field(dialog, "productNameField");
    // Selects all and deletes before each entry, so every case starts from an empty field; an
    // ASSERT here ends only the lambda.
    const auto enter = [&](const QString& text, bool pasted) {
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Delete);
        if (pasted) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Each character is sent as key text with no key code, so the field inserts it exactly
            // as typed.
            for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), {});
        }
        // The field must hold exactly what was entered, so a refusal is the dialog's and not a
        // character lost on the way in.
        ASSERT_EQ(name->text(), text) << "the field keeps what was entered";
        click(dialog, "saveProductButton");
    };
    // The first nine entries, typed or pasted, must be refused as an empty name; the last three,
    // letters around one such character, as holding a character not allowed.
    const struct {
        QString name;
        bool pasted;
        const char* refusal;
    } cases[] = {
        {QStringLiteral("\u3164"), false, "Введите название товара"},
        {QStringLiteral("\u2800\u2800"), false, "Введите название товара"},
        {QStringLiteral("\uFFA0"), false, "Введите название товара"},
        {QStringLiteral("\u115F"), false, "Введите название товара"},
        {QStringLiteral("\u0301"), false, "Введите название товара"},
        {QStringLiteral("\uFE0F"), false, "Введите название товара"},
        {QStringLiteral("\u034F"), false, "Введите название товара"},
        {QStringLiteral("\u00AD"), true, "Введите название товара"},
        {QStringLiteral("\u2061"), true, "Введите название товара"},
        {QStringLiteral("Ква\u200Eс"), true, "Поле «Название» содержит недопустимый символ"},
        {QStringLiteral("Ква\u200Fс"), true, "Поле «Название» содержит недопустимый символ"},
        {QStringLiteral("Ква\u061Cс"), true, "Поле «Название» содержит недопустимый символ"},
    };
    // A QPointer becomes null if a wrongful save deletes the dialog, so the check reports rather
    // than crashes.
    const QPointer<ProductDialog> open(&dialog);
    for (const auto& c : cases) {
        enter(c.name, c.pasted);
        ASSERT_TRUE(open && open->isVisible()) << "saved: " << c.name.toStdString();
        EXPECT_EQ(dialogMessage(dialog), QString::fromUtf8(c.refusal)) << c.name.toStdString();
        EXPECT_EQ(inventory().productCount(), 0) << c.name.toStdString();
    }

    // Letters of any script with their marks and an emoji with its selector are a name.
    QSignalSpy saved(&dialog, &ProductDialog::saved);
    // A name mixing scripts with combining marks and an emoji with its selector must save
    // unchanged.
    enter(QStringLiteral("Чаи\u0306 ☕\uFE0F 김치"), false);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(repository().products().listProducts().front().name(), "Чаи\u0306 ☕\uFE0F 김치");
}

// The edit form, opened by someone who may edit but not see costs, hides the cost field, yet
// saving keeps the stored cost.
TEST_F(ProductsViewTest, EditFormShowsTheCardAndKeepsTheCostFromWhoMayNotSeeIt) {
    const Product tea = addProduct("Чай", 15000, 5, "4600001", 9950);
    loginAs({"sell", "edit_products", "print_labels"});
    ProductDialog& dialog = *page().openProductDialog(tea);
    EXPECT_EQ(dialog.windowTitle(), "Изменить товар");
    // 15000 minor shows as "150,00" and 9950 as "99,50"; the hidden cost field still holds the
    // stored value.
    EXPECT_EQ(field(dialog, "productPriceField")->text(), "150,00");
    EXPECT_EQ(field(dialog, "productCostField")->text(), "99,50");
    EXPECT_TRUE(field(dialog, "productCostField")->isHidden()) << "no cost field without view_costs";
    // Stock is shown read-only with a note, and the opening stock field is hidden for an existing
    // product.
    EXPECT_EQ(field(dialog, "productStockField")->text(), "5 шт — меняется документами");
    EXPECT_TRUE(field(dialog, "productStockField")->isReadOnly());
    EXPECT_TRUE(field(dialog, "productOpeningStockField")->isHidden());
    // With no extra values set, the extra section stays folded and the wholesale field is empty.
    EXPECT_FALSE(dialog.showsMore());
    EXPECT_EQ(field(dialog, "productWholesaleField")->text(), "");
    saveScreenshot(dialog, "product_dialog_edit");

    // Saved and printed: the stored cost stays, and the label dialog follows for the product.
    field(dialog, "productPriceField")->setText("160");
    click(dialog, "saveAndPrintProductButton");
    const Product saved = repository().products().listProducts().front();
    EXPECT_EQ(saved.priceMoney().minor(), 16000);
    EXPECT_EQ(saved.costMoney().minor(), 9950);
    EXPECT_EQ(saved.stock(), 5);
    auto* labels = page().findChild<LabelPrintDialog*>();
    ASSERT_NE(labels, nullptr);
    // The label dialog opens for the one product just saved.
    EXPECT_EQ(labels->windowTitle(), "QR-этикетки · 1 товар");
}

// Each figure of the form is shown in Russian format and read back unchanged when saved as shown:
// 124950 minor as "1 249,50" with a no-break space, 2.5 as "2,50", 1250 as "1 250", an opening
// 0.125 kg as "0,125 кг".
TEST_F(ProductsViewTest, EveryFigureOfTheFormReadsInRussianAndSavesBackUnchanged) {
    ProductInput input;
    input.name = "Мёд гречишный";
    input.unit = "кг";
    input.price = Money::fromMinor(124950);
    input.cost = Money::fromMinor(99000);
    input.wholesalePrice = Money::fromMinor(1000000);
    input.minStock = 2.5;
    input.maxStock = 1250;
    input.openingStock = 0.125;
    const Product honey = repository().products().saveProduct(input);
    inventory().load();
    loginAs({}, "admin");
    ProductDialog& dialog = *page().openProductDialog(honey);
    const QString nbsp(QChar(0x00A0));
    const std::pair<const char*, QString> shown[] = {
        {"productPriceField", "1" + nbsp + "249,50"},      {"productCostField", "990,00"},
        {"productWholesaleField", "10" + nbsp + "000,00"}, {"productMinStockField", "2,50"},
        {"productMaxStockField", "1" + nbsp + "250"},      {"productStockField", "0,125 кг — меняется документами"},
    };
    for (const auto& [name, text] : shown) EXPECT_EQ(field(dialog, name)->text(), text) << name;

    // Saved as shown, every figure reads back to what was stored; the dialog closes, refusing none.
    const QPointer<ProductDialog> open(&dialog);
    click(dialog, "saveProductButton");
    // The dialog may be deleted or only hidden; either counts as closed.
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    const Product saved = repository().products().listProducts().front();
    EXPECT_EQ(saved.priceMoney(), Money::fromMinor(124950));
    EXPECT_EQ(saved.costMoney(), Money::fromMinor(99000));
    EXPECT_EQ(saved.wholesalePriceMoney(), Money::fromMinor(1000000));
    EXPECT_DOUBLE_EQ(saved.minStock(), 2.5);
    EXPECT_DOUBLE_EQ(saved.maxStock(), 1250);
}

// A product with a manufacturer opens with the extra section unfolded; a refused save keeps what
// was typed, and the code action fills the barcode field.
TEST_F(ProductsViewTest, ProductWithAManufacturerOpensWithTheExtraFieldsAndARefusalKeepsTheInput) {
    ProductInput input;
    input.name = "Мёд";
    input.price = Money::fromMinor(50000);
    input.wholesalePrice = Money::fromMinor(125000);
    input.manufacturer = "Пасека";
    const Product honey = repository().products().saveProduct(input);
    addProduct("Сыр", 1000, 0, "4600009");
    inventory().load();
    loginAs({}, "admin");
    ProductDialog& dialog = *page().openProductDialog(honey);
    EXPECT_TRUE(dialog.showsMore());
    // 125000 minor shows as "1 250,00" with a no-break space; the unset minimum price shows empty.
    EXPECT_EQ(field(dialog, "productWholesaleField")->text(), QStringLiteral("1\u00A0250,00"));
    EXPECT_EQ(field(dialog, "productMinPriceField")->text(), "");
    saveScreenshot(dialog, "product_dialog_more");

    // The barcode already belongs to the cheese added above, so the save is refused and the typed
    // code stays in the field.
    field(dialog, "productBarcodeField")->setText("4600009");
    click(dialog, "saveProductButton");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialogMessage(dialog), "Такой штрихкод уже используется");
    EXPECT_EQ(field(dialog, "productBarcodeField")->text(), "4600009");

    dialog.findChild<QLineEdit*>("productBarcodeField")->findChild<QAction*>("generateProductCode")->trigger();
    // The generated code begins with 'U'.
    EXPECT_TRUE(field(dialog, "productBarcodeField")->text().startsWith('U'));
}

// With 100000 goods not yet indexed, a search made during the build is answered from the table
// while a progress line shows; after the build the index answers alone.
TEST_F(ProductsViewTest, WhileTheSearchIndexIsBuiltTheSearchSaysHowFarItHasGot) {
    startWithUnindexedCatalogue(100000);
    // Start-up does not wait for the index: it is not there yet, or still being built.
    EXPECT_TRUE(!std::filesystem::exists(dataFolder() + "/cache/product-search.db") ||
                repository().products().searchIndexProgress());
    loginAs({}, "admin");
    ProductsView& view = page(700);
    auto* progress = view.findChild<QLabel*>("searchIndexProgress");
    ASSERT_NE(progress, nullptr);
    auto* search = view.findChild<QLineEdit*>("productSearchField");

    // The page's listings start the build and are answered from the table meanwhile, whole and
    // in order.
    search->setText("товар 4242");
    settle();
    ASSERT_TRUE(progress->isVisible()) << "the build was over before the search returned";
    // One or two digits, a no-break space and a percent sign, so the text stays between 0 and 99 %
    // while building.
    const QRegularExpression text(QStringLiteral("^Готовим поиск товаров: \\d{1,2}\u00a0%$"));
    EXPECT_TRUE(text.match(progress->text()).hasMatch()) << progress->text().toStdString();
    // "товар 4242" matches the product itself and 42420 to 42429, 1 + 10 = 11 rows, first and last
    // in that order.
    ASSERT_EQ(view.model().rowCount(), 11);
    EXPECT_EQ(view.model().productAt(0).name(), "Товар 4242");
    EXPECT_EQ(view.model().productAt(10).name(), "Товар 42429");
    // At 700 pixels the line fits, between the field and the list.
    EXPECT_GE(progress->width(), progress->sizeHint().width());
    EXPECT_TRUE(view.rect().contains(QRect(progress->mapTo(&view, QPoint(0, 0)), progress->size())));
    EXPECT_LT(search->geometry().bottom(), progress->geometry().top());
    EXPECT_EQ(view.width(), 700);
    saveScreenshot(view, "products_search_index_700");

    // Waits up to 120000 ms for the build to end, after which the same search still gives 11 rows
    // and the next one shows no progress.
    QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 120000);
    EXPECT_EQ(view.model().rowCount(), 11);
    search->setText("товар 4243");
    settle();
    EXPECT_EQ(view.model().rowCount(), 11);
    EXPECT_FALSE(progress->isVisible()) << "the built index serves the next search";
}

// Another program renames a product and changes its price while the program runs: the goods page
// opened again from the side bar lists it anew, the window back from the task bar does not.
TEST_F(ProductsViewTest, ComingBackToTheGoodsPageListsWhatAnotherProgramChanged) {
    const std::string longName = "Сыр Российский весовой выдержанный шесть месяцев из молока коров альпийских лугов";
    loginAs({}, "admin");
    const Product cheese = addProduct("Сыр", 50000, 3);
    addProduct("Чай чёрный", 10000, 3);
    // Throws when the page is missing, which ends the test with that message.
    const auto shown = [this] {
        settle();
        auto* view = window_->findChild<ProductsView*>("productsPage");
        if (view == nullptr) throw std::logic_error("the goods page is not shown");
        QStringList names;
        for (int row = 0; row < view->model().rowCount(); ++row)
            names << QString::fromStdString(view->model().productAt(row).name());
        return names;
    };
    window_->findChild<QToolButton*>("nav_products")->click();
    EXPECT_EQ(shown(), (QStringList{"Сыр", "Чай чёрный"}));

    {
        // The block closes the second connection before the page lists again; the new price is in
        // minor units.
        SqliteConnection other(repository().database().path());
        other.execute("UPDATE products SET name = ?, price_minor = 148999000 WHERE id = ?", {longName, cheese.id()});
    }
    // Spying starts after the outside change, so any reload caused by minimising and restoring
    // shows as a signal.
    QSignalSpy listed(&inventory(), &InventoryViewModel::changed);
    window_->setWindowState(Qt::WindowMinimized);
    settle();
    window_->setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_TRUE(listed.isEmpty()) << "restoring the window listed the goods again";

    // Going to the till and back to the goods page lists the renamed, repriced product.
    window_->findChild<QToolButton*>("nav_pos")->click();
    settle();
    window_->findChild<QToolButton*>("nav_products")->click();
    EXPECT_EQ(shown(), (QStringList{QString::fromStdString(longName), "Чай чёрный"}));
    for (const QSize size : {QSize(1280, 720), QSize(700, 800)}) {
        window_->resize(size);
        settle();
        saveScreenshot(*window_, QStringLiteral("products-back-%1").arg(size.width()));
    }
}

// The admin ticks a product in the real window and clicks where «Этикетки» stood: the labels open,
// never the question of deleting for good, at the laptop's widths and in the 700 px window.
TEST_F(ProductsViewTest, TickingAProductMovesNoButtonOfTheHeader) {
    loginAs({}, "admin");
    const std::string longName = "Витрина холодильная «Арктика Люкс» с подсветкой и стеклянной дверью, 1,5 метра";
    addProduct(longName, 148999000, 1);
    addProduct("Чай чёрный", 10000, 3);
    // The middle entry is a 1280 × 720 window on a 1366 × 768 screen, set here rather than taken
    // from the shared table.
    const ScreenAndWindow places[] = {
        kLaptopAndNarrowWindows[0], {{1366, 768}, {1280, 720}}, kLaptopAndNarrowWindows[1]};
    for (const ScreenAndWindow& place : places) {
        const QString where = QString::number(place.window.width());
        SCOPED_TRACE(where.toStdString());
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        window_->findChild<QToolButton*>("nav_products")->click();
        settle();
        auto* view = window_->findChild<ProductsView*>("productsPage");
        ASSERT_NE(view, nullptr);
        auto* labels = view->findChild<QPushButton*>("printLabelsButton");
        auto* remove = view->findChild<QPushButton*>("deleteProductsButton");
        auto* newProduct = view->findChild<QPushButton*>("newProductButton");
        const auto inWindow = [this](QWidget* widget) {
            return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
        };
        // Positions are taken in window coordinates before ticking, to compare with positions
        // after.
        const QRect labelsBefore = inWindow(labels);
        const QRect newBefore = inWindow(newProduct);
        saveScreenshot(*window_, "products-header-none-" + where);

        // Ticked as the user ticks: a click on the first row's tick box.
        const ProductTableModel& model = view->model();
        // Clicks the first row's tick box in whichever layout is shown, table or cards.
        const auto tick = [view, &model] {
            if (view->showsTable()) {
                auto* table = view->findChild<QTableView*>("productsTable");
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(model.index(0, model.columnOf(Column::check))).center());
            } else {
                auto* cards = view->findChild<ProductCardView*>();
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                                  ProductCardView::checkArea(cards->visualRect(model.index(0, 0))).center());
            }
            settle();
        };
        tick();
        ASSERT_EQ(labels->text(), "Этикетки (1)");
        ASSERT_TRUE(remove->isVisible());
        EXPECT_EQ(remove->text(), "Удалить (1)");
        saveScreenshot(*window_, "products-header-one-" + where);
        EXPECT_EQ(inWindow(labels), labelsBefore);
        EXPECT_EQ(inWindow(newProduct), newBefore);
        // The delete button shown by the tick must not cover where either button stood.
        EXPECT_FALSE(inWindow(remove).intersects(labelsBefore));
        EXPECT_FALSE(inWindow(remove).intersects(newBefore));
        // The red button's icon is drawn on its red, as the filled buttons' are on their green.
        ASSERT_FALSE(remove->icon().isNull());
        const QImage icon = remove->icon().pixmap(remove->iconSize()).toImage();
        // The icon must have no pixel of the warning colour it is drawn on, and some of the colour
        // drawn over errors.
        EXPECT_EQ(pixelsOfColour(icon, ConfirmDialog::warningColour()), 0) << "the icon vanishes into the red";
        EXPECT_GT(pixelsOfColour(icon, AppTheme::onError()), 0);

        // A click where «Этикетки» stood opens the labels.
        QWidget* under = window_->childAt(labelsBefore.center());
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window_.get(), labelsBefore.center()));
        settle();
        EXPECT_EQ(view->findChild<ConfirmDialog*>(), nullptr) << "the click asked to delete";
        auto* dialog = view->findChild<LabelPrintDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
        settle();
        // Unticked, the buttons stand where they were.
        tick();
        EXPECT_EQ(labels->text(), "Этикетки (0)");
        EXPECT_EQ(inWindow(labels), labelsBefore);
        // Going to the till lets the next round's side-bar click show the goods page again.
        window_->findChild<QToolButton*>("nav_pos")->click();
        settle();
    }
}

// «Новый товар» opened from the page in the active window: what the user typed is not thrown away
// by Escape or the close button without a question, whose Enter goes on with the dialog; a dialog
// with nothing typed closes at once.
TEST_F(ProductsViewTest, EscapeOrTheCloseButtonAsksBeforeThrowingAwayWhatWasTyped) {
    loginAs({}, "admin");
    window_->findChild<QToolButton*>("nav_products")->click();
    settle();
    auto* view = window_->findChild<ProductsView*>("productsPage");
    ASSERT_NE(view, nullptr);
    // Returns null if the dialog is missing or never becomes active, which the ASSERT after it
    // reports.
    const auto openNew = [&]() -> ProductDialog* {
        QTest::mouseClick(view->findChild<QPushButton*>("newProductButton"), Qt::LeftButton);
        settle();
        auto* dialog = view->findChild<ProductDialog*>();
        if (dialog == nullptr || !QTest::qWaitForWindowActive(dialog)) return nullptr;
        return dialog;
    };
    const auto question = [&](QWidget& dialog) { return dialog.findChild<ConfirmDialog*>("discardQuestion"); };
    // The close button as the window system presses it.
    const auto closeButton = [](QWidget& dialog) {
        // Sent as the window system sends it and delivered at once, rather than calling close() on
        // the widget.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(dialog.windowHandle());
        settle();
    };
    const QString name =
        QStringLiteral("Витрина холодильная «Арктика Люкс» с подсветкой и стеклянной дверью, 1,5 метра");

    for (const auto& [place, byEscape] :
         {std::pair{kLaptopAndNarrowWindows[0], true}, std::pair{kLaptopAndNarrowWindows[1], false},
          std::pair{kLaptopAndNarrowWindows[0], false}, std::pair{kLaptopAndNarrowWindows[1], true}}) {
        const QString where = QString::number(place.window.width());
        SCOPED_TRACE(where.toStdString() + (byEscape ? " Escape" : " close button"));
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        settle();
        // Nothing typed: the dialog closes at once, the program's own «шт» and «0» being no change.
        QPointer<ProductDialog> dialog = openNew();
        ASSERT_NE(dialog, nullptr);
        if (byEscape) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle();
        } else {
            closeButton(*dialog);
        }
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "an untouched dialog asked or stayed";

        dialog = openNew();
        ASSERT_NE(dialog, nullptr);
        QLineEdit* field = dialog->findChild<QLineEdit*>("productNameField");
        // The dialog must open with the focus in the name field, which is typed into next.
        ASSERT_EQ(QApplication::focusWidget(), field);
        typeText(field, name);
        const auto closeIt = [&] {
            if (byEscape) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                settle();
            } else {
                closeButton(*dialog);
            }
        };
        closeIt();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "closed without a word";
        ConfirmDialog* asked = question(*dialog);
        ASSERT_NE(asked, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(asked));
        EXPECT_EQ(asked->findChild<QLabel*>("confirmTitle")->text(), "Закрыть без сохранения?");
        EXPECT_EQ(asked->findChild<QPushButton*>("confirmCancel")->text(), "Продолжить редактирование");
        EXPECT_EQ(asked->findChild<QPushButton*>("confirmAccept")->text(), "Закрыть");
        saveScreenshot(*asked, QStringLiteral("product-discard-question-") + where);
        saveScreenshot(*dialog, QStringLiteral("product-dialog-typed-") + where);
        // Enter goes on with the dialog, as it was.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(question(*dialog), nullptr);
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(field->text(), name);

        EXPECT_EQ(dialog->focusWidget(), field);

        // Asked again, «Закрыть» throws the typing away and saves nothing. Offscreen, the dialog
        // takes its activation back from the closed question only when asked.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        closeIt();
        asked = question(*dialog);
        ASSERT_NE(asked, nullptr);
        auto* close = asked->findChild<QPushButton*>("confirmAccept");
        if (byEscape) {
            // By the keyboard alone: Tab to «Закрыть», Enter.
            ASSERT_TRUE(QTest::qWaitForWindowActive(asked));
            // One Tab from the question's starting focus must reach «Закрыть».
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), close);
            QTest::keyClick(close, Qt::Key_Return);
        } else {
            QTest::mouseClick(close, Qt::LeftButton);
        }
        settle();
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        // Discarding saves nothing.
        EXPECT_EQ(inventory().productCount(), 0);
    }
}

// Opens the label dialog as admin and exposes the settings it saves to.
class LabelDialogTest : public ProductsViewTest {
protected:
    // Logs in as admin on every call before opening the dialog through page().
    LabelPrintDialog& open(const std::vector<Product>& products) {
        loginAs({}, "admin");
        return *page().openLabelDialog(products);
    }
    // Sets the text directly, without key events.
    void type(LabelPrintDialog& dialog, const char* name, const QString& text) { field(dialog, name)->setText(text); }
    AdminViewModel& admin() { return app().registry().get<AdminViewModel>(); }
};

// Refusals come in order, size first, then rows and columns, then the start position, and the
// template is saved even when printing is refused.
TEST_F(LabelDialogTest, RefusesInOrderAndSavesTheTemplateBeforePrinting) {
    const Product tea = addProduct("Чай", 15000, 5, "4600001");
    repository().settings().saveSettings({{"label_show_sku", "no"}, {"label_show_code", "0"}});
    admin().load();
    LabelPrintDialog& dialog = open({tea});
    // A stored "no" leaves the article switch on, while a stored "0" turns the code switch off.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("labelShowSku")->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("labelShowCode")->isChecked());
    EXPECT_EQ(field(dialog, "labelWidthField")->text(), "45");

    // 19,5 mm is under the 20 mm minimum, so the size is refused first even though the columns are
    // 0 too.
    type(dialog, "labelWidthField", "19,5");
    type(dialog, "labelColumnsField", "0");
    click(dialog, "printLabelsNowButton");
    EXPECT_EQ(dialogMessage(dialog), "Размер этикетки должен быть не меньше 20×20 мм");
    type(dialog, "labelWidthField", "20");
    click(dialog, "printLabelsNowButton");
    EXPECT_EQ(dialogMessage(dialog), "Укажите количество строк и столбцов");
    EXPECT_TRUE(printing_.jobs.empty());

    type(dialog, "labelColumnsField", "3");
    type(dialog, "labelRowsField", "4");
    EXPECT_EQ(dialog.findChild<QLabel*>("labelStartLabel")->text(), "Начать с позиции (1–12)");
    // 3 columns × 4 rows give positions 1 to 12, so 13 is out of range.
    type(dialog, "labelStartField", "13");
    type(dialog, "labelGapXField", "ab");
    dialog.findChild<QPushButton*>("labelShowName")->click();
    click(dialog, "printLabelsNowButton");
    EXPECT_EQ(dialogMessage(dialog), "Начальная позиция должна быть от 1 до 12");
    // Saved although printing was refused.
    const auto& settings = admin().settings();
    EXPECT_EQ(settings.at("label_width_mm"), "20");
    EXPECT_EQ(settings.at("label_columns"), "3");
    // The gap typed as "ab" is saved as "0", and the name switch clicked off as "0".
    EXPECT_EQ(settings.at("label_gap_x_mm"), "0");
    EXPECT_EQ(settings.at("label_show_name"), "0");
    EXPECT_EQ(settings.at("label_show_sku"), "1");
    EXPECT_TRUE(dialog.isVisible());
}

// The copies are clamped to 1–100 and unreadable input falls back to 1: "0" gives 1, "250" gives
// 100, "много" gives 1, "3" stays 3; letters in the columns field give 1.
TEST_F(LabelDialogTest, CopiesAreClampedAndTheSheetGoesToThePrintService) {
    const Product tea = addProduct("Чай", 15000, 5, "4600001");
    const Product coffee = addProduct("Кофе", 30000, 5, "4600002");
    struct Case {
        QString typed;
        int copies;
    };
    for (const Case& c : {Case{"0", 1}, Case{"250", 100}, Case{"много", 1}, Case{"3", 3}}) {
        // A fresh page per case; logging in only when nobody is logged in.
        page_.reset();
        if (session().employee() == std::nullopt) loginAs({}, "admin");
        LabelPrintDialog& dialog = *page().openLabelDialog({tea, coffee});
        type(dialog, "labelCopiesField", c.typed);
        type(dialog, "labelColumnsField", "буквы");
        EXPECT_EQ(dialog.layout().copies(), c.copies) << c.typed.toStdString();
        EXPECT_EQ(dialog.layout().columns(), 1);
    }
    const QPointer<LabelPrintDialog> shown = page().openLabelDialog({tea, coffee});
    LabelPrintDialog& dialog = *shown;
    type(dialog, "labelCopiesField", "2");
    // Earlier jobs are cleared so exactly one new job shows.
    printing_.jobs.clear();
    click(dialog, "printLabelsNowButton");
    ASSERT_EQ(printing_.jobs.size(), 1u);
    EXPECT_EQ(printing_.jobs.front().jobName, "QR-этикетки товаров");
    EXPECT_FALSE(printing_.jobs.front().pdf.empty());
    // The dialog is deleted, not just hidden, once the sheet is printed.
    EXPECT_TRUE(shown.isNull()) << "closed after printing";
}

// The dialog gives the focus to the width field, and Enter from another field prints and closes
// it.
TEST_F(LabelDialogTest, TheDialogOpensAtItsFirstFieldAndEnterPrints) {
    const Product tea = addProduct("Чай", 15000, 5, "4600001");
    const QPointer<LabelPrintDialog> shown = &open({tea});
    // The field the dialog gives the focus to whenever it is the active window.
    EXPECT_EQ(shown->focusWidget(), field(*shown, "labelWidthField"));
    printing_.jobs.clear();
    field(*shown, "labelCopiesField")->setFocus();
    QTest::keyClick(field(*shown, "labelCopiesField"), Qt::Key_Return);
    settle();
    EXPECT_EQ(printing_.jobs.size(), 1u);
    EXPECT_TRUE(shown.isNull()) << "closed after printing";
}

}  // namespace
}  // namespace kavro::test
