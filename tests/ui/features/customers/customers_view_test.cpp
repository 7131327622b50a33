/*
 * Opens the customers page inside the logged-in shell and checks its list, search, customer card,
 * account dialog and payment dialog against what the repository stores. The fixture's openPage
 * switches the customers module on before logging in, since the shell only gets its customers
 * button when the module is on at login. waitForReads settles events around an idle wait on the
 * BackgroundReads service, so list contents are read back before assertions. Dialogs are found
 * with shown<T>, which returns the first visible instance. Tests write both through the UI and
 * straight through the repository, then compare the text on screen with the stored values.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "data/db/sqlite_connection.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/account_row_delegate.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Adds page-level helpers to UiTest; each test uses either openPage or its own start and login
// sequence.
class CustomersViewTest : public UiTest {
protected:
    // Events are processed both before and after waitIdle: before, so reads requested by pending
    // events have begun, and after, so their results reach the widgets.
    void waitForReads() {
        settle();
        app().registry().get<BackgroundReads>().waitIdle();
        settle();
    }

    // The module switched on before the login, so the shell offers the page.
    void openPage() {
        start();
        repository().customers().setCustomersEnabled(true);
        loginWithPin(defaultPin);
        app().findChild<QToolButton*>("nav_customers")->click();
        waitForReads();
    }

    // Walks every T under the app and skips hidden ones, so a dialog that exists but is not shown
    // is never returned; gives null if none is visible.
    template <class T>
    T* shown() {
        for (T* found : app().findChildren<T*>()) {
            if (found->isVisible()) return found;
        }
        return nullptr;
    }

    // Looked up by name on each call, so after a reload it returns the list that is current then.
    QListView* list() { return app().findChild<QListView*>("customersList"); }
    // Dereferences the label without a check, so it is only used while the customers page is
    // shown.
    QString emptyText() { return app().findChild<QLabel*>("customersEmpty")->text(); }
};

TEST_F(CustomersViewTest, ThePageIsOfferedOnlyOnceTheModuleIsOn) {
    start();
    loginWithPin(defaultPin);
    auto* shell = app().findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    // With the module off at login, the shell has no nav_customers button at all, rather than a
    // disabled one.
    EXPECT_EQ(app().findChild<QToolButton*>("nav_customers"), nullptr);
    app().findChild<QToolButton*>("logoutButton")->click();
    settle();
    // The module is switched on while logged out, and the next login must show the button.
    repository().customers().setCustomersEnabled(true);
    loginWithPin(defaultPin);
    EXPECT_NE(app().findChild<QToolButton*>("nav_customers"), nullptr);
}

TEST_F(CustomersViewTest, EmptyStatesSearchAndACardSavedWithItsDiscountKept) {
    openPage();
    EXPECT_EQ(emptyText(), "Покупателей пока нет.\nДобавьте тех, кому продаёте в долг или с постоянной скидкой.");

    app().findChild<QPushButton*>("addCustomerButton")->click();
    settle();
    auto* card = shown<CustomerDialog>();
    ASSERT_NE(card, nullptr);
    auto* name = card->findChild<QLineEdit*>("customerNameField");
    EXPECT_TRUE(name->hasFocus());
    name->setText("Анна Петрова");
    card->findChild<QLineEdit*>("customerPhoneField")->setText("+7 901 111-22-33");
    auto* discount = card->findChild<QLineEdit*>("customerDiscountField");
    // 150 is outside 0 to 100, so saving is refused with a snack bar and the card stays open.
    discount->setText("150");
    card->findChild<QPushButton*>("customerSaveButton")->click();
    settle();
    EXPECT_EQ(snackBarText(), "Скидка должна быть от 0 до 100 %");
    discount->setText("abc");
    card->findChild<QPushButton*>("customerSaveButton")->click();
    settle();
    // Text that is not a number gets an inline error under the field instead of a snack bar.
    EXPECT_TRUE(card->findChild<QLabel*>("customerDiscountError")->isVisible());
    // Neither refused save reached the repository.
    EXPECT_TRUE(repository().customers().listCustomers().empty());
    // A comma decimal is accepted: 7,5 is stored as 7.5, while the list subtitle below rounds it
    // to a whole 8 %.
    discount->setText("7,5");
    card->findChild<QPushButton*>("customerSaveButton")->click();
    waitForReads();
    ASSERT_EQ(repository().customers().listCustomers().size(), 1u);
    EXPECT_EQ(repository().customers().listCustomers()[0].discountPercent(), 7.5);
    EXPECT_EQ(list()->model()->index(0, 0).data(AccountRowDelegate::subtitleRole).toString(),
              "+7 901 111-22-33 · скидка 8\u00a0%");

    // The card opens with the discount as stored, so saving another change keeps it.
    emit list()->clicked(list()->model()->index(0, 0));
    settle();
    shown<CustomerAccountDialog>()->findChild<QPushButton*>("customerEditButton")->click();
    settle();
    card = shown<CustomerDialog>();
    ASSERT_NE(card, nullptr);
    // The edit card shows the stored 7,5, not the rounded 8, so saving only a note keeps 7.5 in
    // the repository.
    EXPECT_EQ(card->findChild<QLineEdit*>("customerDiscountField")->text(), "7,5");
    card->findChild<QLineEdit*>("customerNoteField")->setText("постоянная");
    card->findChild<QPushButton*>("customerSaveButton")->click();
    waitForReads();
    EXPECT_EQ(repository().customers().listCustomers()[0].discountPercent(), 7.5);
    shown<CustomerAccountDialog>()->findChild<QPushButton*>("customerAccountClose")->click();
    settle();

    auto* search = app().findChild<QLineEdit*>("customerSearchField");
    // A name that matches no one gives the no-results text instead of the no-customers text.
    search->setText("Иван");
    waitForReads();
    EXPECT_EQ(emptyText(), "Ничего не найдено");
    // Search also matches part of the phone number.
    search->setText("111-22");
    waitForReads();
    EXPECT_EQ(list()->model()->rowCount(), 1);
    saveScreenshot(app(), "customers-list");
}

TEST_F(CustomersViewTest, ACashRefundAboveTheTillIsRefusedAndByCardRecorded) {
    openPage();
    // A customer added straight through the repository; searching for the name makes the page read
    // it.
    repository().customers().saveCustomer(std::nullopt, "Анна", "", "", "", 0, Money::zero, "");
    app().findChild<QLineEdit*>("customerSearchField")->setText("Анна");
    waitForReads();
    emit list()->clicked(list()->model()->index(0, 0));
    settle();
    auto* account = shown<CustomerAccountDialog>();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->findChild<QLabel*>("customerStatementEmpty")->text(), "Операций пока нет");
    account->findChild<QPushButton*>("customerReceiveButton")->click();
    settle();
    auto* payment = shown<CustomerPaymentDialog>();
    ASSERT_NE(payment, nullptr);
    payment->findChild<QComboBox*>("customerPaymentKind")->setCurrentIndex(2);
    // A Cyrillic О for the zero reads as no amount, not as zero.
    payment->findChild<QLineEdit*>("customerPaymentAmount")->setText("5О0");
    payment->findChild<QPushButton*>("customerPaymentRecord")->click();
    settle();
    EXPECT_EQ(snackBarText(), "Введите сумму числом");
    ASSERT_NE(shown<CustomerPaymentDialog>(), nullptr);
    // A readable 500 in cash is refused because the till lacks the cash, and the dialog stays open
    // with what was entered.
    payment->findChild<QLineEdit*>("customerPaymentAmount")->setText("500");
    payment->findChild<QPushButton*>("customerPaymentRecord")->click();
    settle();
    EXPECT_EQ(snackBarText(), "В кассе недостаточно наличных");
    ASSERT_NE(shown<CustomerPaymentDialog>(), nullptr);

    // Switching the same payment to card lets it record: the payment dialog closes and the account
    // shows 500,00 ₽ owed.
    payment->findChild<QAbstractButton*>("cardSegment")->click();
    payment->findChild<QPushButton*>("customerPaymentRecord")->click();
    waitForReads();
    EXPECT_EQ(shown<CustomerPaymentDialog>(), nullptr);
    account = shown<CustomerAccountDialog>();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->findChild<QLabel*>("customerHeadline")->text(), "Должен 500,00\u00a0₽");
    saveScreenshot(*account, "customer-account");
}

// What the issue saw: an advance with a comment cut the balance column to "-3 000,0".
TEST_F(CustomersViewTest, TheAccountShowsEveryFigureWholeWhateverTheLengthOfTheTextsBesideIt) {
    openPage();
    // Amounts are in minor units. 300000000 is the 3 000 000,00 ₽ advance, and the long name and
    // comment test how the figures fit beside long text.
    const std::int64_t id =
        repository()
            .customers()
            .saveCustomer(std::nullopt, "Индивидуальный предприниматель Константинопольская Анастасия Владиславовна",
                          "", "", "", 0, Money::fromMinor(500000000), "")
            .id();
    repository().customers().payFromCustomer(
        Money::fromMinor(300000000), id, 1, CustomerPaymentKind::advance, "bank",
        "Предоплата за свадебный банкет на сто двадцать гостей по договору № 44 от двенадцатого марта");
    window_->resize(1366, 768);
    app().findChild<QToolButton*>("nav_dashboard")->click();
    // Going to the dashboard and back makes the page read the customer saved after openPage.
    app().findChild<QToolButton*>("nav_customers")->click();
    waitForReads();
    saveScreenshot(app(), "customers-long-name-1366");
    window_->resize(700, 800);
    settle();
    saveScreenshot(app(), "customers-long-name-700");
    emit list()->clicked(list()->model()->index(0, 0));
    settle();
    auto* account = shown<CustomerAccountDialog>();
    ASSERT_NE(account, nullptr);
    // The narrowest width the dialog allows is where figures beside long texts would be cut first.
    account->resize(account->minimumSizeHint().width(), 600);
    settle();
    saveScreenshot(*account, "customer-account-700");
    // No horizontal scroll bar means the content fits the narrow width instead of scrolling.
    EXPECT_FALSE(account->findChild<QScrollArea*>("dialogBody")->horizontalScrollBar()->isVisible());
    EXPECT_EQ(account->findChild<QLabel*>("customerHeadline")->text(), "Аванс 3\u00a0000\u00a0000,00\u00a0₽");
    for (const char* name : {"customerHeadline", "customerAvailableCredit"}) {
        EXPECT_TRUE(showsWhole(*account->findChild<QLabel*>(name))) << name;
    }
    const QList<QWidget*> lines = account->findChildren<QWidget*>("customerStatementLine");
    ASSERT_EQ(lines.size(), 1);
    for (const char* part : {"statementDate", "statementAmount", "statementBalance"}) {
        EXPECT_TRUE(showsWhole(*lines[0]->findChild<QLabel*>(part))) << part;
    }
    // An advance shows as a negative balance, written out whole: -3 000 000,00 ₽.
    EXPECT_EQ(lines[0]->findChild<QLabel*>("statementBalance")->text(), "-3\u00a0000\u00a0000,00\u00a0₽");
}

// The first read of the page failing says so, instead of "Загрузка…" for ever.
TEST_F(CustomersViewTest, ALoadThatFailsShowsItsErrorOnThePage) {
    start();
    repository().customers().setCustomersEnabled(true);
    // Renaming a column in customer_payments makes the page's first read fail with a database
    // error, which the page must show.
    repository().database().db().exec("ALTER TABLE customer_payments RENAME COLUMN kind TO gone");
    loginWithPin(defaultPin);
    app().findChild<QToolButton*>("nav_customers")->click();
    waitForReads();
    auto* error = app().findChild<QLabel*>("customersLoadError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    // Only the prefix is fixed; the rest carries the error's own text.
    EXPECT_TRUE(error->text().startsWith("Не удалось загрузить покупателей: ")) << error->text().toStdString();
    EXPECT_FALSE(app().findChild<QLabel*>("customersEmpty")->isVisible());
    saveScreenshot(app(), "customers-load-failed");
    // No visible label anywhere in the app may still read as loading.
    for (QLabel* label : app().findChildren<QLabel*>()) {
        EXPECT_FALSE(label->isVisible() && label->text() == "Загрузка…") << label->objectName().toStdString();
    }
}

// The page's search is the page's own: coming back to the page lists every customer again.
TEST_F(CustomersViewTest, LeavingThePageDiscardsItsSearch) {
    openPage();
    for (const char* name : {"Анна", "Борис"}) {
        repository().customers().saveCustomer(std::nullopt, name, "", "", "", 0, Money::zero, "");
    }
    app().findChild<QLineEdit*>("customerSearchField")->setText("Анна");
    waitForReads();
    ASSERT_EQ(list()->model()->rowCount(), 1);

    // Leaving for the dashboard and coming back must empty the search field and list both
    // customers again.
    app().findChild<QToolButton*>("nav_dashboard")->click();
    app().findChild<QToolButton*>("nav_customers")->click();
    waitForReads();
    EXPECT_EQ(app().findChild<QLineEdit*>("customerSearchField")->text(), "");
    EXPECT_EQ(list()->model()->rowCount(), 2);
}

}  // namespace
}  // namespace kavro::test
