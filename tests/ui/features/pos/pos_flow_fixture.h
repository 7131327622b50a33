/*
 * PosFlowTest builds on UiTest to drive the till through real widgets: openTill() starts the
 * program, logs in with the default PIN, adds three products and opens the "posPage" page, and the
 * other helpers expect that page to exist. Widgets are found by object name through child(), which
 * throws rather than returning null. Sales are made with pay() and complete(), and their outcome
 * is read back through the repositories (lastSale, salesCount) and the snack bar (messageIn). The
 * product ids are kept in fields for tests to use.
 */
#pragma once

// The till through the real start-up, shell and widgets, printing into a recording print system:
// the program started with three goods and the administrator at "Касса".

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/services/database/database_service.h"
#include "domain/stock/product_input.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/pos/product_grid_model.h"
#include "ui/features/pos/receipt_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {

// The no-break space that money texts put between digit groups and before "₽", so expected strings
// are built with it.
inline const QString kNbsp = QStringLiteral("\u00A0");

class PosFlowTest : public UiTest {
protected:
    // Starts the program with three goods, logs the administrator in and opens "Касса".
    void openTill() {
        start();
        loginWithPin(defaultPin);
        // Milk costs 8900 minor (89,00) with 5 in stock and has a barcode for scanning; bread has
        // a stock of 1, so a second one is refused; cheese costs 100000 minor (1 000,00).
        milkId_ = addProduct("Молоко 3,2%", 8900, 5, "4601234567890");
        breadId_ = addProduct("Хлеб бородинский", 6000, 1, "");
        cheeseId_ = addProduct("Сыр российский", 100000, 10, "");
        showPage("nav_pos");
        // A fatal assertion here returns only from openTill, not from the calling test.
        ASSERT_NE(till(), nullptr);
    }

    void showPage(const char* navButton) {
        child<QToolButton>(window_.get(), navButton)->click();
        settle();
    }
    // Logs out through the shell and back in as someone else, landing on "Касса".
    void switchTo(const QString& pin) {
        // After logout the login screen takes the PIN, and showPage brings the new user back to
        // "Касса".
        QTest::mouseClick(child<QToolButton>(window_.get(), "logoutButton"), Qt::LeftButton);
        settle();
        loginWithPin(pin);
        showPage("nav_pos");
    }

    std::int64_t addProduct(const std::string& name, std::int64_t priceMinor, double stock,
                            const std::string& barcode) {
        ProductInput input;
        input.name = name;
        input.price = Money::fromMinor(priceMinor);
        // Cost is half the price by integer division, so an odd price such as 6001 minor gives a
        // cost of 3000.
        input.cost = Money::fromMinor(priceMinor / 2);
        input.openingStock = stock;
        input.barcode = barcode;
        return repository().products().saveProduct(input).id();
    }

    // Returns nullptr while the page has not been built, unlike child(), which throws.
    QWidget* till() { return window_->findChild<QWidget*>(QStringLiteral("posPage")); }
    PosViewModel& pos() { return app().registry().get<PosViewModel>(); }
    template <class T = QWidget>
    T* child(QWidget* within, const char* name) {
        T* found = within->findChild<T*>(QString::fromLatin1(name));
        // A missing widget ends the test with its name instead of a null dereference later on.
        if (found == nullptr) throw std::logic_error(std::string("no widget ") + name);
        return found;
    }
    QLineEdit* searchField() { return child<QLineEdit>(till(), "posSearchField"); }
    QPushButton* payButton() { return child<QPushButton>(till(), "payButton"); }
    ProductGridModel& goods() {
        return *qobject_cast<ProductGridModel*>(child<QAbstractItemView>(till(), "productGrid")->model());
    }

    // Types into the till's field as a scanner does, ending with Enter.
    void submit(const QString& text) {
        // Clears the field first, so earlier text does not prefix what the scanner types.
        searchField()->clear();
        typeText(searchField(), text);
        QTest::keyClick(searchField(), Qt::Key_Return);
        settle();
    }
    std::vector<std::pair<std::string, double>> cart() {
        std::vector<std::pair<std::string, double>> lines;
        for (const CartItem& item : pos().cart()) lines.emplace_back(item.product().name(), item.quantity());
        return lines;
    }
    static QString messageIn(QWidget* window) {
        SnackBar* bar = SnackBar::existing(window);
        // Gives an empty QString when there is no bar or it is hidden, so tests compare with
        // QString() for "no message".
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        // Selecting all makes the typed text replace the old value; for empty text the Delete key
        // removes the selection, since typing nothing would leave it in place.
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, text);
    }

    CheckoutDialog* pay() {
        QTest::mouseClick(payButton(), Qt::LeftButton);
        settle();
        return child<CheckoutDialog>(till(), "checkoutDialog");
    }
    // Completes the sale in the dialog and closes the receipt with "Готово"; the new sale's row.
    SqlRow complete(CheckoutDialog* dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "completeSaleButton"), Qt::LeftButton);
        settle();
        // The receipt dialog must be open after completion, and the sale is read before "Готово"
        // closes it.
        auto* receipt = child<ReceiptDialog>(till(), "receiptDialog");
        const SqlRow sale = lastSale();
        QTest::mouseClick(child<QPushButton>(receipt, "receiptDoneButton"), Qt::LeftButton);
        settle();
        return sale;
    }
    SqlRow lastSale() {
        const std::vector<Sale> sales = repository().sales().listSales(0, 4102444800);
        // Throws when no sale is listed, so the caller never reads a row from an empty list.
        if (sales.empty()) throw std::logic_error("no sale");
        return repository().sales().saleDetails(sales.front().id()).sale;
    }
    std::int64_t salesCount() {
        return static_cast<std::int64_t>(repository().sales().listSales(0, 4102444800).size());
    }

    std::int64_t milkId_ = 0;
    std::int64_t breadId_ = 0;
    std::int64_t cheeseId_ = 0;
};

}  // namespace kavro::test
