// The warehouse page through the real start-up and shell: documents composed in the dialog and
// posted, their forms printed into the recording print system, cancelled with a reason, and the
// quick suppliers dialog.

#include "ui/features/documents/documents_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/printing/pdf_probe.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/document_menu.h"
#include "ui/features/documents/document_products_model.h"
#include "ui/features/documents/document_types.h"
#include "ui/features/documents/suppliers_dialog.h"
#include "ui/features/pos/product_grid_model.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Formatted numbers and money put a non-breaking space between digit groups and before the ruble
// sign, so expected strings are built with it. For example, two at 100,00 gives "200,00" + kNbsp +
// "₽".
const QString kNbsp = QStringLiteral("\u00A0");

// Every test runs through the real start-up and shell and finds widgets by object name. The
// helpers throw std::logic_error when a widget, product, menu entry or document is not found, so a
// test stops at the failed lookup instead of dereferencing null.
class DocumentsViewTest : public UiTest {
protected:
    // start() comes before loginWithPin, so each test begins logged in with defaultPin. A test
    // that needs another user logs out and back in itself, as the suppliers-permission test does
    // with PIN 5831.
    void SetUp() override {
        start();
        loginWithPin(defaultPin);
    }

    // Both view models are looked up in the app's registry on every call rather than kept in the
    // fixture.
    InventoryViewModel& inventory() { return app().registry().get<InventoryViewModel>(); }
    SuppliersViewModel& suppliers() { return app().registry().get<SuppliersViewModel>(); }

    // Saves straight through the repository with the price set to twice the cost. For example,
    // costMinor 8000 gives a cost of 80,00 and a price of 160,00. The inventory view model is then
    // reloaded so the dialog's product search can find the new product.
    Product addProduct(const std::string& name, std::int64_t costMinor, double stock, const std::string& unit = "шт") {
        ProductInput input;
        input.name = name;
        input.unit = unit;
        input.price = Money::fromMinor(costMinor * 2);
        input.cost = Money::fromMinor(costMinor);
        input.openingStock = stock;
        const Product saved = repository().products().saveProduct(input);
        inventory().load();
        return saved;
    }

    // Reads the stock fresh from the repository on every call, so it reflects posted documents
    // rather than any cached view-model copy. An unknown id throws.
    double stockOf(std::int64_t id) {
        for (const Product& product : repository().products().listProducts()) {
            if (product.id() == id) return product.stock();
        }
        throw std::logic_error("no product " + std::to_string(id));
    }

    // The page switch is settled before the caller looks up any of the page's widgets.
    void showPage(const char* navButton) {
        child<QToolButton>(window_.get(), navButton)->click();
        settle();
    }
    // Always clicks the documents navigation button, so calling it after visiting another page
    // brings this page back.
    DocumentsView* page() {
        showPage("nav_documents");
        return child<DocumentsView>(window_.get(), "documentsPage");
    }

    // The type defaults to QWidget. A failed findChild throws with the searched name, so a missing
    // widget is reported by name rather than as a crash.
    template <class T = QWidget>
    static T* child(QObject* within, const QString& name) {
        T* found = within->findChild<T*>(name);
        if (found == nullptr) throw std::logic_error("no widget " + name.toStdString());
        return found;
    }
    // Returns an empty string when no snack bar exists or it is hidden. An expected "no message"
    // can therefore be compared against "".
    static QString messageIn(QWidget* window) {
        SnackBar* bar = SnackBar::existing(window);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    // Key presses carrying the characters, Cyrillic ones too.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
        }
    }
    // A real mouse click through QTest, followed by settle() so that slots and any dialog it opens
    // have run before the caller continues.
    static void click(QWidget* within, const QString& name) {
        QTest::mouseClick(child<QAbstractButton>(within, name), Qt::LeftButton);
        settle();
    }

    // The dialog is looked up among the view's children after the button click, so it must be
    // created as a child of the view.
    DocumentDialog* openDialog(DocumentsView* view) {
        click(view, "newDocumentButton");
        return child<DocumentDialog>(view, "documentDialog");
    }
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the signal is
    // emitted here to act like a user's choice. An unknown code makes findData return -1 and
    // leaves the combo with no selection.
    static void chooseType(DocumentDialog* dialog, const QString& code) {
        auto* types = child<QComboBox>(dialog, "documentType");
        types->setCurrentIndex(types->findData(code));
        emit types->activated(types->currentIndex());
        settle();
    }
    // Searches for the name, clicks the first product found and fills the line entry.
    static void enterLine(DocumentDialog* dialog, const QString& name, const QString& quantity,
                          const std::optional<QString>& cost = std::nullopt) {
        // Typing into the search filters the dialog's product list. The list is settled before its
        // row count is read, and an empty result throws naming the searched text.
        typeInto(child<QLineEdit>(dialog, "documentProductSearch"), name);
        auto* list = child<QListView>(dialog, "documentProducts");
        settle();
        if (list->model()->rowCount() == 0) throw std::logic_error("nothing found for " + name.toStdString());
        // Clicks the centre of the first row's visual rectangle, as a user would, instead of
        // calling chooseProduct.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        typeInto(child<QLineEdit>(dialog, "documentQuantity"), quantity);
        // The cost is typed only when given. Otherwise the field keeps whatever the chosen product
        // put there, which for a receipt is the card's purchase cost.
        if (cost) typeInto(child<QLineEdit>(dialog, "documentCost"), *cost);
        click(dialog, "addLineButton");
    }
    // Collects the subtitle of every ListRow under the lines container in findChildren order. A
    // dialog with no lines gives an empty list.
    static QStringList lineSubtitles(DocumentDialog* dialog) {
        QStringList subtitles;
        for (auto* row : child<QWidget>(dialog, "documentLines")->findChildren<ListRow*>())
            subtitles << row->subtitle();
        return subtitles;
    }
    // Each field's error label is named after the field with "Error" appended. A hidden label
    // counts as no error and returns an empty string.
    static QString fieldError(QWidget* dialog, const char* name) {
        auto* label = child<QLabel>(dialog, QString::fromLatin1(name) + "Error");
        return label->isHidden() ? QString() : label->text();
    }
    // The position of the document in the inventory view model's list is used as the row in the
    // page's card model, so both must keep the same order. An unknown id throws.
    int rowOf(std::int64_t id) {
        const auto documents = inventory().documents();
        for (std::size_t row = 0; row < documents->size(); ++row) {
            if (documents->at(row).id() == id) return static_cast<int>(row);
        }
        throw std::logic_error("no document " + std::to_string(id));
    }
    // Returns how the card at that document's row is drawn, including its title, subtitle, value,
    // menu flag, icon and icon colour.
    CardLook card(DocumentsView* view, std::int64_t id) { return view->model().lookAt(rowOf(id)); }
    // Taps the document's card and picks the entry with the value from its menu.
    void pickMenu(DocumentsView* view, std::int64_t id, const QString& value) {
        // Clicking the card's centre opens the page's menu named documentMenu. Its actions are
        // named "menu_" followed by the entry value, for example "menu_cancel" or
        // "menu_print:deliveryNote".
        auto* list = child<QListView>(view, "documentsList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(view->model().index(rowOf(id), 0)).center());
        settle();
        auto* menu = child<QMenu>(view, "documentMenu");
        QAction* action = menu->findChild<QAction*>("menu_" + value);
        if (action == nullptr) throw std::logic_error("no menu entry " + value.toStdString());
        // The action is triggered directly and the menu is then closed, so the next pickMenu call
        // finds a menu that is not already open.
        action->trigger();
        menu->close();
        settle();
    }
    // Document numbers carry the current year, for example "ПН-" + year() + "-000001" for the
    // first receipt.
    static QString year() { return QString::number(QDate::currentDate().year()); }
};

TEST_F(DocumentsViewTest, AReceiptPostedInTheDialogRestocksTheTill) {
    // A cost of 8000 minor shows as "80,00" in the cost field. The opening stock of 3 is shown in
    // the search row as "3 шт".
    const Product tea = addProduct("Чай зелёный", 8000, 3);
    DocumentsView* view = page();
    EXPECT_TRUE(child<QLabel>(view, "documentsEmpty")->isVisible());
    DocumentDialog* dialog = openDialog(view);
    auto* post = child<QPushButton>(dialog, "postDocumentButton");
    EXPECT_FALSE(post->isEnabled()) << "nothing to post without lines";

    // Adding with no product chosen is refused with a message, and no line is created.
    click(dialog, "addLineButton");
    EXPECT_EQ(messageIn(dialog), "Выберите товар");
    EXPECT_TRUE(dialog->lines().empty());

    // The cost field offers the card's purchase cost once the product is chosen.
    typeInto(child<QLineEdit>(dialog, "documentProductSearch"), "чай");
    settle();
    auto* list = child<QListView>(dialog, "documentProducts");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Чай зелёный · 3 шт");
    dialog->chooseProduct(0);
    EXPECT_EQ(child<QLineEdit>(dialog, "documentCost")->text(), "80,00");

    // 2 at 100 makes one line reading "2 шт × 100,00 ₽". The entry then resets, with the quantity
    // back to "1".
    enterLine(dialog, "чай", "2", "100");
    EXPECT_EQ(lineSubtitles(dialog), QStringList{"2 шт × 100,00" + kNbsp + "₽"});
    EXPECT_TRUE(post->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "documentQuantity")->text(), "1") << "the entry starts afresh";
    saveScreenshot(*dialog, "document_dialog_receipt");

    // A second press while the write runs, or queued behind it, posts nothing more.
    QTest::mouseClick(post, Qt::LeftButton);
    QTest::mouseClick(post, Qt::LeftButton);
    settle();
    EXPECT_EQ(view->findChild<DocumentDialog*>(), nullptr);
    EXPECT_EQ(messageIn(view), "Документ проведён, остатки обновлены");
    const auto documents = repository().documents().listDocuments();
    ASSERT_EQ(documents.size(), 1u);
    const CardLook row = card(view, documents[0].id());
    EXPECT_EQ(row.title, "Поступление ПН-" + year() + "-000001");
    // The card's value is the line total: 2 × 100,00 = 200,00. The icon and green colour belong to
    // the receipt type.
    EXPECT_EQ(row.value, "200,00" + kNbsp + "₽");
    EXPECT_TRUE(row.menu);
    EXPECT_EQ(row.icon, AppIcons::Kind::arrowDown);
    EXPECT_EQ(row.iconColour, QColor(0x16, 0x80, 0x3C));
    EXPECT_FALSE(child<QLabel>(view, "documentsEmpty")->isVisible());
    // Posting adds the received quantity to the stock: 3 + 2 = 5.
    EXPECT_DOUBLE_EQ(stockOf(tea.id()), 5);
    view->resize(900, 600);
    saveScreenshot(*view, "documents_list");

    // The point-of-sale grid shows the same updated stock "5 шт", so posting reaches the till's
    // product list too.
    showPage("nav_pos");
    auto* grid = child<QAbstractItemView>(window_.get(), "productGrid");
    ASSERT_GE(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data(ProductGridModel::stockRole).toString(), "5 шт");
}

TEST_F(DocumentsViewTest, OnlyTypedNumbersMakeALine) {
    addProduct("Сахар", 5000, 7, "кг");
    DocumentDialog* dialog = openDialog(page());
    // Each case gives what was typed, the errors expected under the quantity and the cost, the
    // snack-bar message, and the subtitle of the line made.
    struct Case {
        QString type;
        QString quantity;
        QString cost;
        QString quantityError;
        QString costError;
        QString message;
        QString subtitle;  // of the line added, empty when none is
    };
    // An inventory quantity is the counted total, so 0 is valid and reads "станет 0 кг". A receipt
    // needs a positive quantity. An empty receipt cost falls back to the card's cost, 5000 minor
    // shown as 50,00. "1 000,5", grouped with kNbsp, parses as 1000.5.
    const Case cases[] = {
        {"inventory", "abc", "", "Введите число", "", "", ""},
        {"inventory", "1О", "", "Введите число", "", "", ""},  // a Cyrillic О
        {"inventory", "", "", "Введите число", "", "", ""},
        {"inventory", "0", "", "", "", "", "Было 7 кг, станет 0 кг"},
        {"inventory", "1" + kNbsp + "000,5", "", "", "", "", "Было 7 кг, станет 1" + kNbsp + "000,50 кг"},
        {"receipt", "0", "", "", "", "Укажите количество", ""},
        {"receipt", "-1", "", "", "", "Укажите количество", ""},
        {"receipt", "2", "12О", "", "Введите число", "", ""},
        {"receipt", "2", "", "", "", "", "2 кг × 50,00" + kNbsp + "₽"},
        {"writeoff", "1,5", "", "", "", "", "1,50 кг"},
    };
    // Choosing the type again at the start of each case clears the lines, as the type-switch test
    // shows. Each expected subtitle list therefore holds at most the one line this case made.
    for (const Case& c : cases) {
        chooseType(dialog, c.type);
        // Hides any message left by the previous case, so an empty expected message really means
        // this case produced none.
        if (auto* bar = SnackBar::existing(dialog)) bar->hide();
        typeInto(child<QLineEdit>(dialog, "documentProductSearch"), "Сахар");
        settle();
        dialog->chooseProduct(0);
        typeInto(child<QLineEdit>(dialog, "documentQuantity"), c.quantity);
        // Only a receipt shows the cost field. For the other types the cost stays untouched, and
        // the expected cost error is empty.
        if (c.type == "receipt") typeInto(child<QLineEdit>(dialog, "documentCost"), c.cost);
        click(dialog, "addLineButton");
        EXPECT_EQ(fieldError(dialog, "documentQuantity"), c.quantityError) << (c.type + " " + c.quantity).toStdString();
        EXPECT_EQ(fieldError(dialog, "documentCost"), c.costError) << c.cost.toStdString();
        EXPECT_EQ(messageIn(dialog), c.message) << c.quantity.toStdString();
        EXPECT_EQ(lineSubtitles(dialog), c.subtitle.isEmpty() ? QStringList{} : QStringList{c.subtitle})
            << (c.type + " " + c.quantity).toStdString();
    }

    // A count of "abc" never reaches the shelf; an explicit 0 does.
    chooseType(dialog, "inventory");
    enterLine(dialog, "Сахар", "abc");
    EXPECT_FALSE(child<QPushButton>(dialog, "postDocumentButton")->isEnabled());
    enterLine(dialog, "Сахар", "0");
    click(dialog, "postDocumentButton");
    EXPECT_DOUBLE_EQ(repository().products().listProducts().front().stock(), 0);
}

// A fraction of goods counted in pieces is refused as typed, under the quantity as the dialog's
// other slips are, in every kind of document, and makes no line; a weighed good takes its 0,45.
TEST_F(DocumentsViewTest, AFractionOfAGoodCountedInPiecesIsRefusedUnderTheQuantityAsTyped) {
    // The milk keeps the default unit "шт", so fractions are refused. The cheese is in "кг", so it
    // accepts them. The long names exercise the dialog's layout at the narrow window sizes.
    addProduct("Молоко ультрапастеризованное «Домик в деревне» 3,2%, бутылка 1,4 л, Россия, ГОСТ", 4000, 10);
    addProduct("Сыр «Российский молодой» весовой, нарезка на прилавке, за килограмм, Алтай", 50000, 2, "кг");
    // Searched, chosen with the mouse, typed into the focused quantity and entered.
    const auto typeLine = [](DocumentDialog* dialog, const QString& name, const QString& quantity) {
        typeInto(child<QLineEdit>(dialog, "documentProductSearch"), name);
        settle();
        auto* list = child<QListView>(dialog, "documentProducts");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        auto* field = child<QLineEdit>(dialog, "documentQuantity");
        field->setFocus();
        typeInto(field, quantity);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    };
    // Each screen and window size opens its own dialog, which is rejected at the end of the pass
    // so the next openDialog finds a fresh one.
    for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
        SCOPED_TRACE(place.window.width());
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        DocumentDialog* dialog = openDialog(page());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        for (const DocumentTypeLook& look : documentTypes()) {
            SCOPED_TRACE(look.code.toStdString());
            // Choosing the type clears the lines, so each type starts empty. The single-line
            // assertion after the cheese depends on that.
            chooseType(dialog, look.code);
            // Both the comma and the dot forms of a fraction are refused for a piece-counted
            // product.
            for (const QString& fraction : {QStringLiteral("1,5"), QStringLiteral("0,5"), QStringLiteral("2.75")}) {
                typeLine(dialog, QStringLiteral("Молоко"), fraction);
                EXPECT_EQ(fieldError(dialog, "documentQuantity"), "Количество в шт — только целое число");
                EXPECT_TRUE(dialog->lines().empty());
            }
            if (look.code == "inventory") {
                saveScreenshot(*dialog,
                               QStringLiteral("document_dialog_fraction_refused_%1").arg(place.window.width()));
            }
            // 0,45 kg of cheese is accepted with no error and kept as 0.45. A whole "2" of milk
            // then makes the second line.
            typeLine(dialog, QStringLiteral("Сыр"), QStringLiteral("0,45"));
            EXPECT_EQ(fieldError(dialog, "documentQuantity"), QString());
            ASSERT_EQ(dialog->lines().size(), 1u);
            EXPECT_DOUBLE_EQ(dialog->lines().front().quantity, 0.45);
            typeLine(dialog, QStringLiteral("Молоко"), QStringLiteral("2"));
            EXPECT_EQ(dialog->lines().size(), 2u);
        }
        dialog->reject();
        settle();
    }
}

TEST_F(DocumentsViewTest, ACountedLineGivesWhatWasAndWhatWillBeInTheProductsUnit) {
    // The cheese is saved with only a name, a unit and an opening stock of 0.5, so the "before"
    // figure shows as "0,50 кг".
    ProductInput cheese;
    cheese.name = "Сыр Российский весовой";
    cheese.unit = "кг";
    cheese.openingStock = 0.5;
    repository().products().saveProduct(cheese);
    inventory().load();
    DocumentDialog* dialog = openDialog(page());
    chooseType(dialog, "inventory");
    enterLine(dialog, "Сыр", "0,45");
    EXPECT_EQ(lineSubtitles(dialog), QStringList{"Было 0,50 кг, станет 0,45 кг"});
    saveScreenshot(*dialog, "document_dialog_count_kg");
}

TEST_F(DocumentsViewTest, TypeSwitchLinesAndSupplier) {
    const Product milk = addProduct("Молоко", 4000, 10);
    addProduct("Кефир", 3000, 10);
    // The supplier is saved straight to the repository, and the inventory view model is reloaded
    // before the dialog is opened.
    const Supplier farm = repository().suppliers().saveSupplier(std::nullopt, "Ферма", "", "");
    inventory().load();
    DocumentDialog* dialog = openDialog(page());
    auto* supplier = child<QComboBox>(dialog, "documentSupplier");
    EXPECT_TRUE(supplier->isVisibleTo(dialog));
    supplier->setCurrentIndex(supplier->findText("Ферма"));

    // Milk entered twice keeps one line for the product, and the later entry wins: quantity 3 and
    // cost 45 → 4500 minor.
    enterLine(dialog, "Молоко", "2");
    enterLine(dialog, "Кефир", "1");
    enterLine(dialog, "Молоко", "3", "45");
    ASSERT_EQ(dialog->lines().size(), 2u) << "one line per product, the last one";
    EXPECT_EQ(dialog->lines().back().product.id(), milk.id());
    EXPECT_DOUBLE_EQ(dialog->lines().back().quantity, 3);
    EXPECT_EQ(dialog->lines().back().cost, Money::fromMinor(4500));

    // Switching to a write-off drops the lines and hides both the cost field and the supplier.
    chooseType(dialog, "writeoff");
    EXPECT_TRUE(dialog->lines().empty());
    EXPECT_FALSE(child<QWidget>(dialog, "documentCost")->isVisibleTo(dialog));
    EXPECT_FALSE(supplier->isVisibleTo(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "documentTypeHint")->text(), "Порча, бой, истёк срок годности");
    enterLine(dialog, "Молоко", "1");
    click(dialog, "postDocumentButton");
    const auto documents = repository().documents().listDocuments();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].type(), "writeoff");
    // The supplier picked earlier is still set in its hidden combo, yet the posted write-off has
    // none.
    EXPECT_EQ(repository().documents().documentSupplierId(documents[0].id()), std::nullopt)
        << "a supplier chosen before is not sent with a write-off";
}

TEST_F(DocumentsViewTest, AfterANewSearchTheChosenProductIsTheOneTheListShowsChosenOrNone) {
    addProduct("Молоко", 4000, 10);
    addProduct("Молочай", 1000, 3);
    addProduct("Кефир", 3000, 10);
    DocumentDialog* dialog = openDialog(page());
    auto* list = child<QListView>(dialog, "documentProducts");
    auto* search = child<QLineEdit>(dialog, "documentProductSearch");
    // Returns the product name of the single selected row, the text before " · ", or an empty
    // string when the selection is not exactly one row.
    const auto shownChosen = [&]() -> QString {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().data().toString().section(QStringLiteral(" · "), 0, 0) : QString();
    };
    struct Case {
        const char* label;
        QString searchedAfter;
        QString stillChosen;  // empty: none
    };
    const Case cases[] = {
        {"the list still holds it", QStringLiteral("моло"), QStringLiteral("Молоко")},
        {"the list no longer holds it", QStringLiteral("кеф"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The public chooseType resets the dialog at the start of each case, so the second case
        // does not see the first case's line.
        dialog->chooseType(QStringLiteral("receipt"));
        typeInto(search, QStringLiteral("мол"));
        settle();
        ASSERT_EQ(list->model()->rowCount(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_EQ(shownChosen(), QStringLiteral("Молоко"));
        // Choosing the milk fills the cost from its card: 4000 minor → "40,00".
        EXPECT_EQ(child<QLineEdit>(dialog, "documentCost")->text(), QStringLiteral("40,00"));

        // After a new search the choice survives only if the list still shows that product.
        // Otherwise the selection is cleared and the cost field is emptied.
        typeInto(search, c.searchedAfter);
        settle();
        EXPECT_EQ(shownChosen(), c.stillChosen);
        if (auto* bar = SnackBar::existing(dialog)) bar->hide();
        click(dialog, "addLineButton");
        if (c.stillChosen.isEmpty()) {
            EXPECT_EQ(messageIn(dialog), QStringLiteral("Выберите товар"));
            EXPECT_TRUE(dialog->lines().empty()) << "nothing the list does not show is added";
            EXPECT_TRUE(child<QLineEdit>(dialog, "documentCost")->text().isEmpty());
        } else {
            ASSERT_EQ(dialog->lines().size(), 1u);
            EXPECT_EQ(dialog->lines().front().product.name(), c.stillChosen.toStdString());
        }
    }
}

TEST_F(DocumentsViewTest, EnterInTheQuantityOrTheCostAddsTheLine) {
    addProduct("Молоко", 4000, 10);
    DocumentDialog* dialog = openDialog(page());
    // Return is tried in each of the two fields in turn. The type is re-chosen each pass, so each
    // pass expects exactly one line.
    for (const char* field : {"documentQuantity", "documentCost"}) {
        SCOPED_TRACE(field);
        dialog->chooseType(QStringLiteral("receipt"));
        typeInto(child<QLineEdit>(dialog, "documentProductSearch"), QStringLiteral("мол"));
        settle();
        dialog->chooseProduct(0);
        typeInto(child<QLineEdit>(dialog, "documentQuantity"), QStringLiteral("3"));
        auto* edit = child<QLineEdit>(dialog, field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        ASSERT_EQ(dialog->lines().size(), 1u);
        EXPECT_DOUBLE_EQ(dialog->lines().front().quantity, 3);
        EXPECT_TRUE(dialog->isVisible()) << "Enter neither posts nor closes the dialog";
    }
}

TEST_F(DocumentsViewTest, TransferMovesBetweenWarehouses) {
    // The flour is first kept all in the store's current warehouse, 10 pieces.
    const Product flour = addProduct("Мука", 6000, 10);
    DocumentsView* view = page();

    // With one warehouse there is nowhere to move to: the dialog says where a second one is made,
    // and the repository refuses.
    DocumentDialog* dialog = openDialog(view);
    // With a single warehouse the target list is empty and hidden. The label in its place points
    // the user to «Склады».
    chooseType(dialog, "transfer");
    EXPECT_EQ(child<QComboBox>(dialog, "documentTarget")->count(), 0);
    EXPECT_FALSE(child<QComboBox>(dialog, "documentTarget")->isVisible());
    auto* nowhere = child<QLabel>(dialog, "documentNoTarget");
    EXPECT_TRUE(nowhere->isVisible());
    EXPECT_TRUE(nowhere->text().contains("«Склады»"));
    saveScreenshot(*dialog, "document_dialog_transfer_one_warehouse");
    enterLine(dialog, "Мука", "4");
    // The posting is refused with a message while the line and the enabled post button stay, so
    // the user can retry without retyping.
    click(dialog, "postDocumentButton");
    EXPECT_EQ(messageIn(dialog), "Выберите склад, на который перемещается товар");
    EXPECT_EQ(dialog->lines().size(), 1u) << "a refusal keeps the input";
    EXPECT_TRUE(child<QPushButton>(dialog, "postDocumentButton")->isEnabled());
    dialog->reject();
    settle();

    StoresRepository& stores = repository().stores();
    // A second warehouse in the current store gives the transfer one target.
    const Warehouse back = stores.saveWarehouse("Подсобка", stores.currentStoreId());
    dialog = openDialog(view);
    chooseType(dialog, "transfer");
    EXPECT_FALSE(child<QLabel>(dialog, "documentNoTarget")->isVisible());
    auto* target = child<QComboBox>(dialog, "documentTarget");
    ASSERT_EQ(target->count(), 1);
    // Nobody chose a warehouse yet, so there is none to post to.
    EXPECT_EQ(target->currentIndex(), -1);
    saveScreenshot(*dialog, "document_dialog_transfer_unchosen");
    enterLine(dialog, "Мука", "4");
    EXPECT_EQ(lineSubtitles(dialog), QStringList{"4 шт"});
    click(dialog, "postDocumentButton");
    EXPECT_EQ(messageIn(dialog), "Выберите склад, на который перемещается товар");
    EXPECT_TRUE(repository().documents().listDocuments().empty());
    target->setCurrentIndex(0);
    EXPECT_EQ(target->currentText(), "Подсобка");
    saveScreenshot(*dialog, "document_dialog_transfer");
    click(dialog, "postDocumentButton");
    EXPECT_EQ(messageIn(view), "Документ проведён, остатки обновлены");

    // A transfer leaves the product's total stock unchanged: 10 before and after.
    EXPECT_DOUBLE_EQ(stockOf(flour.id()), 10) << "the total stays";
    double inBack = 0;
    double inMain = 0;
    // Any warehouse other than the back room is counted as the main one. The 10 split as 4 moved
    // and 6 left.
    for (const WarehouseStock& stock : repository().documents().stockByWarehouse(flour.id())) {
        (stock.warehouseId() == back.id() ? inBack : inMain) += stock.quantity();
    }
    EXPECT_DOUBLE_EQ(inBack, 4);
    EXPECT_DOUBLE_EQ(inMain, 6);
}

// The keyboard reaches a document's menu as the mouse does: Enter, or the keypad's Enter, on the
// focused card opens it.
TEST_F(DocumentsViewTest, AFocusedCardOpensItsMenuOnEnter) {
    addProduct("Рис", 9000, 1);
    DocumentDialog* dialog = openDialog(page());
    enterLine(dialog, "Рис", "5", "90");
    click(dialog, "postDocumentButton");
    DocumentsView* view = page();
    const std::int64_t id = repository().documents().listDocuments().front().id();
    auto* list = child<QListView>(view, "documentsList");
    // Both Return and the keypad's Enter are tried. Focus and the current card are set again
    // before each key, so both start from the same state.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        list->setFocus();
        list->setCurrentIndex(view->model().index(rowOf(id), 0));
        QTest::keyClick(list, key);
        settle();
        auto* menu = view->findChild<QMenu*>("documentMenu");
        ASSERT_NE(menu, nullptr) << key;
        EXPECT_TRUE(menu->isVisible()) << key;
        EXPECT_NE(menu->findChild<QAction*>("menu_cancel"), nullptr) << key;
        saveScreenshot(*menu, "documents-menu-by-enter");
        // The menu is closed before the second key, so each pass finds a newly opened menu.
        menu->close();
        settle();
    }
}

TEST_F(DocumentsViewTest, CancelAsksForAReason) {
    // Receiving 5 raises the stock from 1 to 6, so cancelling the receipt should bring it back to
    // 1.
    const Product rice = addProduct("Рис", 9000, 1);
    DocumentDialog* dialog = openDialog(page());
    enterLine(dialog, "Рис", "5", "90");
    click(dialog, "postDocumentButton");
    DocumentsView* view = page();
    const std::int64_t id = repository().documents().listDocuments().front().id();

    pickMenu(view, id, "cancel");
    auto* question = child<ReasonDialog>(view, "reasonDialog");
    EXPECT_EQ(child<QLabel>(question, "confirmTitle")->text(), "Отменить документ?");
    // Accepting with an empty reason is refused with a message, and the document stays posted.
    click(question, "confirmAccept");
    EXPECT_EQ(messageIn(view), "Укажите причину отмены");
    EXPECT_EQ(repository().documents().documentById(id)->status(), DocumentStatus::posted);

    pickMenu(view, id, "cancel");
    question = child<ReasonDialog>(view, "reasonDialog");
    // With a reason given, the document is cancelled, its stock effect is undone, and its card's
    // subtitle gains " · Отменён".
    typeInto(&question->field(), "Пересорт");
    click(question, "confirmAccept");
    EXPECT_EQ(messageIn(view), "Документ отменён");
    EXPECT_EQ(repository().documents().documentById(id)->status(), DocumentStatus::cancelled);
    EXPECT_DOUBLE_EQ(stockOf(rice.id()), 1);
    EXPECT_TRUE(card(view, id).subtitle.contains(" · Отменён"));
    // Still printable, no longer cancellable.
    EXPECT_EQ(documentMenu(*repository().documents().documentById(id)),
              (std::vector<DocumentMenuEntry>{{"print:deliveryNote", "Товарная накладная"}}));
}

TEST_F(DocumentsViewTest, MenusFollowTypeAndStatus) {
    // Builds a bare document with id 17, so documentMenu and documentTitle can be checked without
    // the repository or any widget.
    const auto document = [](const std::string& type, DocumentStatus status, const std::string& number = "N") {
        return StockDocument(StockDocument::Fields{.id = 17, .type = type, .status = status, .number = number});
    };
    const auto values = [](const StockDocument& d) {
        QStringList list;
        for (const auto& entry : documentMenu(d)) list << entry.value;
        return list;
    };
    // Menus depend on the document type and its status: a posted inventory offers two print forms
    // and cancel, a cancelled transfer offers only its write-off act, an unknown type offers only
    // cancel, and a draft order offers only its purchase order.
    EXPECT_EQ(values(document("inventory", DocumentStatus::posted)),
              (QStringList{"print:inventoryList", "print:matchingStatement", "cancel"}));
    EXPECT_EQ(values(document("transfer", DocumentStatus::cancelled)), QStringList{"print:writeOffAct"});
    EXPECT_EQ(values(document("mystery", DocumentStatus::posted)), QStringList{"cancel"});
    EXPECT_EQ(values(document("order", DocumentStatus::draft)), QStringList{"print:purchaseOrder"});
    // With an empty number the title falls back to "Документ №" followed by the id, here 17.
    EXPECT_EQ(documentTitle(document("mystery", DocumentStatus::posted, "")), "Документ №17");
    EXPECT_EQ(documentTitle(document("surplus", DocumentStatus::posted, "ОП-1")), "Оприходование излишков ОП-1");
}

TEST_F(DocumentsViewTest, DeliveryNotePrintsWithBothParties) {
    // The shop name and tax number from settings are printed on the form, next to the supplier as
    // the other party.
    repository().settings().saveSettings({{"shop_name", "Лавка у дома"}, {"inn", "7701234567"}});
    addProduct("Гречка", 7000, 0);
    repository().suppliers().saveSupplier(std::nullopt, "ООО Зерно", "", "+7 900 000-00-00");
    suppliers().load();
    // Waits for the suppliers' asynchronous load so the receipt's supplier list includes the new
    // supplier.
    waitForLoads();
    DocumentsView* view = page();
    DocumentDialog* dialog = openDialog(view);
    auto* supplier = child<QComboBox>(dialog, "documentSupplier");
    supplier->setCurrentIndex(supplier->findText("ООО Зерно"));
    // 3 at 70 makes a line total of 210,00, which the printed form must contain.
    enterLine(dialog, "Гречка", "3", "70");
    click(dialog, "postDocumentButton");
    const StockDocument document = repository().documents().listDocuments().front();
    EXPECT_TRUE(card(view, document.id()).subtitle.endsWith(" · ООО Зерно"));

    pickMenu(view, document.id(), "print:deliveryNote");
    // The recording print system captures the job instead of printing it. Its path "dialog" and
    // its job name are checked, then the PDF text is flattened and searched for each expected
    // piece.
    ASSERT_EQ(printing_.jobs.size(), 1u);
    EXPECT_EQ(printing_.jobs[0].path, "dialog");
    EXPECT_EQ(printing_.jobs[0].jobName, "Товарная накладная №" + document.number());
    const std::string text = flat(PdfProbe(printing_.jobs[0].pdf).text());
    for (const char* expected : {"Лавка у дома", "ИНН 7701234567", "Контрагент", "ООО Зерно", "Гречка", "210,00"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }

    // When the print system refuses, the refusal text reaches the user as the page's message.
    printing_.refusal = "Принтер не отвечает";
    pickMenu(view, document.id(), "print:deliveryNote");
    EXPECT_EQ(messageIn(view), "Принтер не отвечает");
}

// What the issue saw: a supplier made on "Поставщики" was missing from this page's suppliers dialog
// and from a receipt's supplier list, even after reopening. One list serves them all.
TEST_F(DocumentsViewTest, ASupplierMadeOnTheSuppliersPageIsListedHereAtOnce) {
    addProduct("Гречка", 7000, 0);
    showPage("nav_suppliers");
    // The supplier is created through the suppliers page's own dialog, not the repository.
    // waitForLoads lets the save finish before the documents page is opened.
    click(window_.get(), "addSupplierButton");
    auto* card = child<SupplierDialog>(window_.get(), "supplierDialog");
    card->field("supplierNameField")->setText("Зерно Поволжья");
    click(card, "supplierSaveButton");
    waitForLoads();

    DocumentsView* view = page();
    click(view, "suppliersButton");
    auto* dialog = child<SuppliersDialog>(view, "suppliersDialog");
    // Supplier rows are named "supplierRow_" followed by the supplier's id, so the row is found by
    // the id read back from the repository.
    const std::int64_t id = repository().suppliers().listSuppliers().at(0).id();
    EXPECT_EQ(child<ListRow>(dialog, "supplierRow_" + QString::number(id))->title(), "Зерно Поволжья");
    EXPECT_EQ(dialog->findChild<QLabel*>("suppliersEmpty"), nullptr);
    dialog->accept();
    settle();

    DocumentDialog* document = openDialog(view);
    auto* supplier = child<QComboBox>(document, "documentSupplier");
    // The new document dialog's supplier list contains the same supplier.
    EXPECT_GE(supplier->findText("Зерно Поволжья"), 0);
}

TEST_F(DocumentsViewTest, SuppliersDialogAddsAndArchivesOnlyForWhoMay) {
    DocumentsView* view = page();
    click(view, "suppliersButton");
    auto* dialog = child<SuppliersDialog>(view, "suppliersDialog");
    EXPECT_TRUE(child<QLabel>(dialog, "suppliersEmpty")->isVisible());
    // Only the phone is filled, so adding is refused for lack of a name, and the typed phone is
    // kept.
    typeInto(child<QLineEdit>(dialog, "supplierPhoneField"), "+7 911");
    click(dialog, "addSupplierButton");
    EXPECT_EQ(messageIn(dialog), "Введите поставщика");
    EXPECT_EQ(child<QLineEdit>(dialog, "supplierPhoneField")->text(), "+7 911") << "the fields keep their text";

    // Markup in the name is stored and shown as literal text. The row's title keeps the angle
    // brackets.
    typeInto(child<QLineEdit>(dialog, "supplierNameField"), "<b>Хлебозавод</b>");
    typeInto(child<QLineEdit>(dialog, "supplierNoteField"), "по вторникам");
    click(dialog, "addSupplierButton");
    waitForLoads();
    EXPECT_TRUE(child<QLineEdit>(dialog, "supplierNameField")->text().isEmpty());
    ASSERT_EQ(suppliers().suppliers().size(), 1u);
    const std::int64_t id = suppliers().suppliers().front().id();
    auto* row = child<ListRow>(dialog, "supplierRow_" + QString::number(id));
    EXPECT_EQ(row->title(), "<b>Хлебозавод</b>");
    // The subtitle joins the phone and the note with " · ".
    EXPECT_EQ(row->subtitle(), "+7 911 · по вторникам");
    saveScreenshot(*dialog, "suppliers_dialog");

    // Archiving asks first; "Отмена" keeps the supplier.
    click(row, "archiveSupplierButton");
    auto* question = child<ConfirmDialog>(dialog, "confirmDialog");
    // The archive question shows its content as plain text, so a name containing markup is not
    // rendered as formatting.
    EXPECT_EQ(child<QLabel>(question, "confirmContent")->textFormat(), Qt::PlainText);
    click(question, "confirmCancel");
    EXPECT_EQ(suppliers().suppliers().size(), 1u);
    click(child<ListRow>(dialog, "supplierRow_" + QString::number(id)), "archiveSupplierButton");
    click(child<ConfirmDialog>(dialog, "confirmDialog"), "confirmAccept");
    waitForLoads();
    EXPECT_TRUE(suppliers().suppliers().empty());
    EXPECT_TRUE(child<QLabel>(dialog, "suppliersEmpty")->isVisible());
    dialog->accept();
    settle();

    // Who keeps the warehouse but may not manage suppliers gets no archive button.
    repository().suppliers().saveSupplier(std::nullopt, "Молокозавод", "", "");
    suppliers().load();
    waitForLoads();
    // The warehouse keeper has only the "stock_documents" permission. After logging in with that
    // PIN, the suppliers dialog lists rows without any archive button.
    repository().employees().saveEmployee(std::nullopt, "Кладовщик", {"stock_documents"}, "5831", "cashier");
    click(window_.get(), "logoutButton");
    loginWithPin("5831");
    view = page();
    click(view, "suppliersButton");
    dialog = child<SuppliersDialog>(view, "suppliersDialog");
    EXPECT_EQ(dialog->findChild<QToolButton*>("archiveSupplierButton"), nullptr);
}

}  // namespace
}  // namespace kavro::test
