// An account left open while an operation is recorded from it (a supplier's payment, a customer's
// advance) takes the size a freshly opened account with the same rows has, on a 1366×768 laptop
// and in the 700×800 window, while the confirmation shows and after it has gone.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/printing/form_print_service.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Long enough to stretch an account's title; both the supplier and the customer carry it, so the
// two dialogs are checked under the same text.
const std::string kLongName = "Общество с ограниченной ответственностью «Торговый дом Северная звезда и партнёры»";

class AccountAfterOperationTest : public UiTest {
protected:
    // Customers are enabled and a shift is opened before any operation is recorded. The supplier
    // then gets one posted receipt of the showcase, so its account opens with a statement row and
    // a debt.
    void SetUp() override {
        start();
        repository().customers().setCustomersEnabled(true);
        loginWithPin(defaultPin);
        session().openShift();
        ProductInput input;
        input.name = "Витрина холодильная горизонтальная с гнутым стеклом и подсветкой, длина 2,5 метра";
        input.unit = "шт";
        // 148999000 minor units is 1 489 990,00, the sum later typed as each payment; the
        // receipt's cost of 174312000 makes 1 743 120,00 owed, so one payment leaves 253 130,00.
        input.price = Money::fromMinor(148999000);
        const Product showcase = repository().products().saveProduct(input);
        // Two weeks to pay: the receipt is owed, not overdue, however long the test runs.
        SupplierRequisites::Fields terms;
        terms.paymentDays = 14;
        supplier_ = repository().suppliers().saveSupplier(std::nullopt, kLongName, "", "", SupplierRequisites(terms));
        repository().documents().createDocument(
            {{.cost = Money::fromMinor(174312000), .product = showcase, .quantity = 1}}, "", supplier_.id(),
            std::nullopt, "receipt");
        customer_ = repository().customers().saveCustomer(std::nullopt, kLongName, "", "", "", 0, Money::zero, "");
        settle();
    }

    // Looks a service up by type in the application's registry; the account dialogs take their
    // view models and print service from here.
    template <class T>
    T& get() {
        return app().registry().get<T>();
    }

    Supplier supplier_;
    Customer customer_;
};

// One kind of account under test: how to open it, the object names of the widgets that record an
// operation from it, and the confirmation text expected afterwards.
struct Account {
    const char* name;
    // Builds a new dialog under the given parent; it is called again for each fresh dialog the
    // open one is compared with.
    std::function<QDialog*(QWidget*)> open;
    const char* operationButton;
    const char* amountField;
    const char* recordButton;
    const char* confirmation;
};

TEST_F(AccountAfterOperationTest, AnOpenAccountTakesTheSizeOfAFreshOneAfterAnOperation) {
    const Account accounts[] = {
        {"supplier",
         [&](QWidget* p) {
             return new SupplierAccountDialog(get<SuppliersViewModel>(), session(), get<FormPrintService>(),
                                              repository().settings(), supplier_, p);
         },
         "supplierPayButton", "supplierPaymentAmount", "supplierPaymentRecord", "Операция записана"},
        {"customer",
         [&](QWidget* p) { return new CustomerAccountDialog(get<CustomersViewModel>(), session(), customer_, p); },
         "customerReceiveButton", "customerPaymentAmount", "customerPaymentRecord", "Записано"},
    };
    struct Place {
        const char* name;
        QSize screen;
        QSize window;
    };
    // The 1366 place is a 1366×720 window on a 1366×768 screen; the 700 place puts a 700×800
    // window on a 1400×840 screen.
    const Place places[] = {{"1366", {1366, 768}, {1366, 720}}, {"700", {1400, 840}, {700, 800}}};
    for (const Place& where : places) {
        // The screen size holds for the whole pass over both accounts.
        ScopedScreenSize screen(where.screen);
        window_->resize(where.window);
        settle();
        for (const Account& account : accounts) {
            SCOPED_TRACE(std::string(account.name) + " at " + where.name);
            // QPointer turns null if the dialog is deleted while the test runs.
            QPointer<QDialog> open = openDialog(window_.get(), account.open(window_.get()));
            settle();
            open->findChild<QPushButton*>(QString::fromLatin1(account.operationButton))->click();
            settle();
            // Found from the account because the payment dialog opened by the button is its child;
            // window() of the field then reaches that payment dialog for the kind combo and the
            // record button.
            auto* amount = open->findChild<QLineEdit*>(QString::fromLatin1(account.amountField));
            ASSERT_NE(amount, nullptr);
            // Only a combo with the customer payment's name is looked for, so the supplier pass
            // skips this step.
            if (auto* kind = amount->window()->findChild<QComboBox*>("customerPaymentKind")) kind->setCurrentIndex(1);
            // Grouped with spaces and a decimal comma, the way the amounts are displayed.
            amount->setText(QStringLiteral("1 489 990,00"));
            amount->window()->findChild<QPushButton*>(QString::fromLatin1(account.recordButton))->click();
            // Settled twice, so that events posted while the first round ran are handled too
            // before the confirmation is checked.
            settle();
            settle();
            SnackBar* bar = SnackBar::existing(open);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->isVisible());
            // The two accounts word their confirmations differently, so each brings its own
            // expected text.
            ASSERT_EQ(bar->text(), QString::fromUtf8(account.confirmation));
            saveScreenshot(*open, QStringLiteral("%1-account-after-operation-%2").arg(account.name, where.name));

            // A second dialog on the same rows, opened fresh, gives the reference size that the
            // account which recorded the operation must match.
            QPointer<QDialog> fresh = openDialog(window_.get(), account.open(window_.get()));
            settle();
            EXPECT_EQ(open->size(), fresh->size()) << "while the confirmation shows";
            fresh->reject();
            settle();

            // Waits out the bar's display time with 200 ms to spare, so that the size is compared
            // again once the bar has hidden.
            QTest::qWait(SnackBar::displayMilliseconds + 200);
            settle();
            EXPECT_FALSE(bar->isVisible());
            fresh = openDialog(window_.get(), account.open(window_.get()));
            settle();
            EXPECT_EQ(open->size(), fresh->size()) << "once the confirmation has gone";
            fresh->reject();
            // Each pass records another operation, so the rows grow from place to place; the fresh
            // dialog reads the same rows, so it stays a fair reference.
            open->reject();
            settle();
        }
    }
}

}  // namespace
}  // namespace kavro::test
