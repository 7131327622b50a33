/*
 * Drives the suppliers page and its dialogs through the running application: the list, the
 * supplier card, the account with its statement and act, and the payment dialog. Most tests put
 * data in through the repository, then reach the page from the side bar and let the background
 * reads finish before checking. dialog<T>() finds the visible dialog wherever it is parented,
 * rowText() reads the list model by role, and subtitle() reads the visible page subtitle. Several
 * tests repeat their checks on a 1366×768 laptop and in a 700×800 window, compare sizes and
 * positions of widgets, and save a screenshot of each state.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

#include "data/db/sqlite_connection.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/pdf_probe.h"
#include "domain/partners/supplier_payment_kind.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

class SuppliersViewTest : public UiTest {
protected:
    // Starts the app, logs in and opens the suppliers page with its list loaded; tests that need
    // data already there call start() themselves and add it before logging in.
    void openPage() {
        start();
        loginWithPin(defaultPin);
        app().findChild<QToolButton*>("nav_suppliers")->click();
        waitForReads();
    }

    // The first settle lets pending events run, waitIdle blocks until the background reads finish,
    // and the last settle delivers their results to the widgets; without this, checks could see
    // the page still loading.
    void waitForReads() {
        settle();
        app().registry().get<BackgroundReads>().waitIdle();
        settle();
    }

    // With two weeks to pay, so a receipt of today is owed but not overdue.
    std::int64_t addSupplier(const std::string& name) {
        SupplierRequisites::Fields terms;
        terms.paymentDays = 14;
        return repository().suppliers().saveSupplier(std::nullopt, name, "", "", SupplierRequisites(terms)).id();
    }

    // A posted receipt of 10 units at the cost given, from the supplier.
    void receive(std::int64_t supplierId, Money cost) {
        ProductInput input;
        input.name = "Мука";
        input.unit = "шт";
        input.price = Money::fromMinor(200000);
        const Product flour = repository().products().saveProduct(input);
        // With quantity 10, a cost of 100000 minor units is owed as 10 000,00, as the second test
        // checks.
        repository().documents().createDocument({{.cost = cost, .product = flour, .quantity = 10}}, "", supplierId,
                                                std::nullopt, "receipt");
    }

    // Scans every label because several may carry the name pageSubtitle; only a visible one
    // counts, and an empty string means none is shown.
    QString subtitle() {
        for (QLabel* label : app().findChildren<QLabel*>()) {
            if (label->objectName() == "pageSubtitle" && label->isVisible()) return label->text();
        }
        return {};
    }

    // Top-level windows are searched first, then the application's children, since a dialog may be
    // its own window or be parented inside; the first visible match wins, and null means none is
    // open.
    template <class T>
    T* dialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
        }
        for (T* found : app().findChildren<T*>()) {
            if (found->isVisible()) return found;
        }
        return nullptr;
    }

    // The suppliers page opened from the side bar and the account of its first supplier.
    SupplierAccountDialog* openFirstAccount() {
        app().findChild<QToolButton*>("nav_suppliers")->click();
        // The reads must finish before the first row is clicked; a click on the list opens that
        // supplier's account.
        waitForReads();
        auto* list = app().findChild<QListView*>("suppliersList");
        // The signal is emitted directly instead of a mouse click, so the row's place on screen
        // does not matter.
        emit list->clicked(list->model()->index(0, 0));
        settle();
        return dialog<SupplierAccountDialog>();
    }

    // Reads one role of a row in the list's model; the tests use DisplayRole for the name,
    // UserRole + 1 for the payment terms and UserRole + 2 for the settlement text.
    QString rowText(int row, int role) {
        auto* list = app().findChild<QListView*>("suppliersList");
        return list->model()->index(row, 0).data(role).toString();
    }
};

TEST_F(SuppliersViewTest, AnEmptyShopSaysSoAndANewSupplierAppearsAfterSaving) {
    openPage();
    // With no supplier nothing is owed, so the subtitle states that there is no debt.
    EXPECT_EQ(subtitle(), "Задолженности нет");
    auto* empty = app().findChild<QLabel*>("suppliersEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "Поставщиков пока нет.\nДобавьте первого кнопкой «Поставщик».");
    saveScreenshot(app(), "suppliers-empty");

    app().findChild<QPushButton*>("addSupplierButton")->click();
    settle();
    auto* card = dialog<SupplierDialog>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->field("supplierNameField")->hasFocus());
    card->field("supplierNameField")->setText("Зерно");
    // Days that are no whole number are named under the field, and nothing is saved.
    for (const char* slip : {"1.5", "abc"}) {
        card->field("supplierDaysField")->setText(slip);
        card->findChild<QPushButton*>("supplierSaveButton")->click();
        settle();
        EXPECT_TRUE(card->findChild<QLabel*>("supplierDaysError")->isVisible()) << slip;
        EXPECT_EQ(repository().suppliers().listSuppliers().size(), 0u) << slip;
    }
    // The days are valid now, so the only fault left for the save is the limit, whose own error
    // label must show.
    card->field("supplierLimitField")->setText("abc");
    card->field("supplierDaysField")->setText("14");
    card->findChild<QPushButton*>("supplierSaveButton")->click();
    settle();
    EXPECT_TRUE(card->findChild<QLabel*>("supplierLimitError")->isVisible());
    card->field("supplierLimitField")->setText("50 000");
    card->findChild<QPushButton*>("supplierSaveButton")->click();
    // Waits for reads because the save reloads the list; the card being closed shows that the save
    // was accepted.
    waitForReads();
    EXPECT_EQ(dialog<SupplierDialog>(), nullptr);
    ASSERT_EQ(repository().suppliers().listSuppliers().size(), 1u);
    EXPECT_EQ(rowText(0, Qt::DisplayRole), "Зерно");
    // The row's other lines show the 14 days of payment terms and that nothing is owed.
    EXPECT_EQ(rowText(0, Qt::UserRole + 1), "отсрочка 14 дн.");
    EXPECT_EQ(rowText(0, Qt::UserRole + 2), "расчёты закрыты");

    // Nothing owed either way: the account says so, not "Аванс у поставщика 0,00 ₽".
    auto* list = app().findChild<QListView*>("suppliersList");
    emit list->clicked(list->model()->index(0, 0));
    settle();
    auto* account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    auto* balanceLabel = account->findChild<QLabel*>("accountBalanceLabel");
    ASSERT_NE(balanceLabel, nullptr);
    EXPECT_EQ(balanceLabel->text(), "Расчёты закрыты");
    EXPECT_EQ(account->findChild<QLabel*>("accountBalance")->text(), "0,00\u00a0₽");
}

TEST_F(SuppliersViewTest, AReceiptIsOwedAPaymentFromTheAccountLowersItAndTheActMatchesTheAccount) {
    start();
    const std::int64_t id = addSupplier("Зерно");
    // 10 units at 100000 minor units each make 1 000 000 minor units, displayed as 10 000,00 owed.
    receive(id, Money::fromMinor(100000));
    loginWithPin(defaultPin);
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();
    EXPECT_EQ(subtitle(), "Долг 10\u00a0000,00\u00a0₽");
    EXPECT_EQ(rowText(0, Qt::UserRole + 2), "долг 10\u00a0000,00\u00a0₽");
    saveScreenshot(app(), "suppliers-list");

    auto* list = app().findChild<QListView*>("suppliersList");
    emit list->clicked(list->model()->index(0, 0));
    settle();
    auto* account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->findChild<QLabel*>("accountBalance")->text(), "10\u00a0000,00\u00a0₽");

    account->findChild<QPushButton*>("supplierPayButton")->click();
    settle();
    auto* payment = dialog<SupplierPaymentDialog>();
    ASSERT_NE(payment, nullptr);
    auto* amount = payment->findChild<QLineEdit*>("supplierPaymentAmount");
    EXPECT_TRUE(amount->hasFocus());
    // Text that reads as no amount is refused as such, never taken for zero.
    QTest::keyClicks(amount, "abc");
    payment->findChild<QPushButton*>("supplierPaymentRecord")->click();
    settle();
    EXPECT_EQ(snackBarText(), "Введите сумму числом");
    ASSERT_NE(dialog<SupplierPaymentDialog>(), nullptr);
    // The refused entry left no payment in the account.
    EXPECT_EQ(repository().suppliers().supplierAccount(id).paymentsMoney(), Money::zero);

    // Grouped with the narrow no-break space other programs copy.
    amount->setText("4\u202F000");
    // 4 000 paid off 10 000,00 leaves 6 000,00, which is 600000 minor units.
    payment->findChild<QPushButton*>("supplierPaymentRecord")->click();
    waitForReads();
    EXPECT_EQ(dialog<SupplierPaymentDialog>(), nullptr);
    EXPECT_EQ(repository().suppliers().supplierAccount(id).balanceMoney(), Money::fromMinor(600000));
    // The open account shows the new figures at once.
    account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->findChild<QLabel*>("accountBalance")->text(), "6\u00a0000,00\u00a0₽");
    EXPECT_EQ(subtitle(), "Долг 6\u00a0000,00\u00a0₽");
    saveScreenshot(*account, "supplier-account");

    // Printing the act adds exactly one job to printing_; PdfProbe pulls the text out of its PDF
    // so the balance can be found in it.
    account->findChild<QPushButton*>("supplierActButton")->click();
    settle();
    ASSERT_EQ(printing_.jobs.size(), 1u);
    const std::string text = PdfProbe(printing_.jobs[0].pdf).text();
    EXPECT_NE(text.find("6 000,00"), std::string::npos) << text;
}

TEST_F(SuppliersViewTest, TheConfirmationInTheAccountGoesAfterItsSecondsAndTheDialogKeepsItsNewSize) {
    start();
    const std::int64_t id = addSupplier("Зерно");
    receive(id, Money::fromMinor(100000));
    loginWithPin(defaultPin);
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();
    auto* list = app().findChild<QListView*>("suppliersList");
    emit list->clicked(list->model()->index(0, 0));
    settle();
    auto* account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    // The size before any payment, to compare with the size after it.
    const QSize before = account->size();

    account->findChild<QPushButton*>("supplierPayButton")->click();
    settle();
    auto* payment = dialog<SupplierPaymentDialog>();
    ASSERT_NE(payment, nullptr);
    payment->findChild<QLineEdit*>("supplierPaymentAmount")->setText("4000");
    payment->findChild<QPushButton*>("supplierPaymentRecord")->click();
    waitForReads();
    // The confirmation is looked up on the account dialog and must be there and visible once the
    // payment dialog has closed.
    SnackBar* bar = SnackBar::existing(account);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), "Операция записана");
    // Grown by the payment's row, as a fresh account would open.
    const QSize grown = account->size();
    EXPECT_EQ(grown.width(), before.width());
    EXPECT_GT(grown.height(), before.height());
    // Every visible button of the account, apart from those inside the bar itself, must lie clear
    // of the bar; mapTo gives each button's rectangle in the account's coordinates.
    for (QPushButton* button : account->findChildren<QPushButton*>()) {
        if (!button->isVisible() || bar->isAncestorOf(button)) continue;
        EXPECT_FALSE(bar->geometry().intersects(QRect(button->mapTo(account, QPoint(0, 0)), button->size())))
            << button->objectName().toStdString();
    }
    saveScreenshot(*account, "supplier-account-confirmation");

    // After the display time and 200 ms to spare the bar is hidden, and the account keeps its
    // grown size instead of shrinking back.
    QTest::qWait(SnackBar::displayMilliseconds + 200);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(account->size(), grown);
}

// What the issue saw: after one payment with a comment the figures read "2", "-1" and "14…", cut by
// the statement's long text, and the account scrolled sideways. A figure is shown whole.
TEST_F(SuppliersViewTest, TheAccountShowsEveryFigureWholeWhateverTheLengthOfTheTextsBesideIt) {
    start();
    // A long short name, a long full name and a payment with a long comment put long texts beside
    // every figure.
    SupplierRequisites::Fields terms;
    terms.fullName = "Общество с ограниченной ответственностью «Торговый дом Зерно и мука Поволжья»";
    const std::int64_t id = repository()
                                .suppliers()
                                .saveSupplier(std::nullopt, "Зерно и мука Поволжья, оптовый склад на Заводской", "", "",
                                              SupplierRequisites(terms))
                                .id();
    // 10 × 12491200 minor units make 1 249 120,00 of receipts; the payment of 100000000 minor
    // units is 1 000 000,00, leaving the 249 120,00 asserted below.
    receive(id, Money::fromMinor(12491200));
    repository().suppliers().paySupplier(
        Money::fromMinor(100000000), 1, SupplierPaymentKind::payment, "bank",
        "Оплата по счёту № 1187 от 12 марта за муку высшего сорта, сахар, крупы и растительное масло", 1767225600, id);
    loginWithPin(defaultPin);
    // Screenshots are saved at both widths, but only the 700 px width is checked.
    window_->resize(1366, 768);
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();
    saveScreenshot(app(), "suppliers-long-names-1366");
    window_->resize(700, 800);
    settle();
    saveScreenshot(app(), "suppliers-long-names-700");
    // The row narrows with the window, its amount at the right still in view.
    auto* list = app().findChild<QListView*>("suppliersList");
    // No sideways scrolling, and the first row ends inside the viewport.
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(list->visualRect(list->model()->index(0, 0)).right(), list->viewport()->width());

    emit list->clicked(list->model()->index(0, 0));
    settle();
    auto* account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    // The narrowest the dialog gets, which fits the 700 px window.
    account->resize(account->minimumSizeHint().width(), 640);
    settle();
    saveScreenshot(*account, "supplier-account-700");
    // The dialog body scrolls; a visible horizontal bar would mean some content is wider than the
    // dialog.
    auto* scroll = account->findChild<QScrollArea*>("dialogBody");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    for (const char* name : {"accountReceipts", "accountPaid", "accountBalance"}) {
        auto* figure = account->findChild<QLabel*>(name);
        ASSERT_NE(figure, nullptr) << name;
        EXPECT_TRUE(showsWhole(*figure)) << name;
    }
    EXPECT_EQ(account->findChild<QLabel*>("accountReceipts")->text(), "1\u00a0249\u00a0120,00\u00a0₽");
    EXPECT_EQ(account->findChild<QLabel*>("accountBalance")->text(), "249\u00a0120,00\u00a0₽");
    const QList<QWidget*> lines = account->findChildren<QWidget*>("statementLine");
    // One statement line for the receipt and one for the payment.
    ASSERT_EQ(lines.size(), 2);
    for (QWidget* line : lines) {
        for (const char* part : {"statementDate", "statementAmount", "statementBalance"}) {
            auto* figure = line->findChild<QLabel*>(part);
            ASSERT_NE(figure, nullptr) << part;
            EXPECT_TRUE(showsWhole(*figure)) << part;
        }
    }
    // The payment's comment is the one text that gives way, wrapped under its title.
    QLabel* payment = nullptr;
    // The payment's line is told apart by the opening words of its title.
    for (QWidget* line : lines) {
        auto* title = line->findChild<QLabel*>("statementTitle");
        if (title->text().startsWith("Оплата поставщику")) payment = title;
    }
    ASSERT_NE(payment, nullptr);
    EXPECT_TRUE(payment->text().endsWith("растительное масло"));
    // More than two lines' height means the comment wrapped instead of being cut or widening the
    // dialog.
    EXPECT_GT(payment->height(), payment->fontMetrics().height() * 2);
}

// The payment to a supplier of 80 letters, owed 1 489 990,00 ₽: choosing another way to pay or
// another operation moves neither the dialog nor «Записать» under the pointer, on a 1366×768 laptop
// and in the 700×800 window.
TEST_F(SuppliersViewTest, ThePaymentDialogKeepsItsSizeAndPlaceForEveryWayToPay) {
    start();
    const std::int64_t id =
        addSupplier("Мелькомбинат «Сибирская нива», оптовый отдел продаж муки, круп и отрубей, Омск");
    // The supplier owes 10 × 14899900 minor units, which is 1 489 990,00.
    receive(id, Money::fromMinor(14899900));
    loginWithPin(defaultPin);
    for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
        // The window's width names the trace and the screenshots of each place.
        const QString where = QString::number(place.window.width());
        SCOPED_TRACE(where.toStdString());
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        auto* account = openFirstAccount();
        ASSERT_NE(account, nullptr);
        QTest::mouseClick(account->findChild<QPushButton*>("supplierPayButton"), Qt::LeftButton);
        settle();
        auto* payment = dialog<SupplierPaymentDialog>();
        ASSERT_NE(payment, nullptr);
        // Waited for until active, so the frame and button place recorded next are those of the
        // shown window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(payment));
        auto* record = payment->findChild<QPushButton*>("supplierPaymentRecord");
        // The frame and the record button's global top-left corner are the references every later
        // choice is compared with.
        const QRect opened = payment->frameGeometry();
        const QPoint recordAt = record->mapToGlobal(QPoint(0, 0));
        saveScreenshot(*payment, "supplier-payment-bank-" + where);

        auto* kind = payment->findChild<QComboBox*>("supplierPaymentKind");
        // Each way to pay is a segment button named after it with the Segment suffix.
        const auto choose = [&](const char* method) {
            QTest::mouseClick(payment->findChild<QPushButton*>(QString::fromLatin1(method) + "Segment"),
                              Qt::LeftButton);
            settle();
        };
        // Every way to pay for a payment, then every operation by the keyboard while paid in cash.
        for (const char* method : {"cash", "card", "cash", "bank", "cash"}) {
            // Cash comes between every other way, so each switch to and from cash is checked, and
            // the loop ends on cash for the note asserted after it.
            SCOPED_TRACE(method);
            choose(method);
            EXPECT_EQ(payment->frameGeometry(), opened);
            EXPECT_EQ(record->mapToGlobal(QPoint(0, 0)), recordAt);
            EXPECT_TRUE(record->isVisible());
        }
        EXPECT_TRUE(payment->findChild<QLabel*>("supplierCashNote")->isVisible());
        saveScreenshot(*payment, "supplier-payment-cash-" + where);
        // The operation is changed by Down keys on the focused combo; the three steps end on the
        // adjustment, asserted after the loop.
        kind->setFocus();
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(kind, Qt::Key_Down);
            settle();
            SCOPED_TRACE(kind->currentText().toStdString());
            EXPECT_EQ(payment->frameGeometry(), opened);
            EXPECT_EQ(record->mapToGlobal(QPoint(0, 0)), recordAt);
        }
        ASSERT_EQ(kind->currentText(), "Корректировка расчётов");
        EXPECT_TRUE(payment->findChild<QLabel*>("supplierAdjustmentNote")->isVisible());
        saveScreenshot(*payment, "supplier-payment-adjustment-" + where);
        // Both dialogs are closed, so that the next place opens the account afresh through
        // openFirstAccount.
        payment->reject();
        account->reject();
        settle();
    }
}

// A read that fails says so on the page, instead of "Загрузка…" or an empty list for ever.
TEST_F(SuppliersViewTest, ALoadThatFailsShowsItsErrorOnThePage) {
    start();
    addSupplier("Зерно");
    loginWithPin(defaultPin);
    // Renaming this column makes the page's load fail, as the error asserted below shows, while
    // the supplier itself stays saved.
    repository().database().db().exec("ALTER TABLE supplier_payments RENAME COLUMN kind TO gone");
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();
    auto* error = app().findChild<QLabel*>("suppliersLoadError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith("Не удалось загрузить поставщиков: ")) << error->text().toStdString();
    // The subtitle shows neither the loading text nor the no-debt text.
    EXPECT_NE(subtitle(), "Загрузка…");
    EXPECT_NE(subtitle(), "Задолженности нет");
    saveScreenshot(app(), "suppliers-load-failed-1280");
    window_->resize(700, 800);
    settle();
    saveScreenshot(app(), "suppliers-load-failed-700");

    // Mended, the next visit reads again and the error goes.
    repository().database().db().exec("ALTER TABLE supplier_payments RENAME COLUMN gone TO kind");
    // Leaving for the dashboard and coming back starts a new read.
    app().findChild<QToolButton*>("nav_dashboard")->click();
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();
    EXPECT_FALSE(app().findChild<QLabel*>("suppliersLoadError")->isVisible());
    EXPECT_EQ(rowText(0, Qt::DisplayRole), "Зерно");
}

// A supplier's requisites typed into the card: every field shows the whole of what it holds, on a
// 1366×768 laptop and in the 700×800 window; the 20 digits of the account are not cut at the start.
TEST_F(SuppliersViewTest, EveryFieldOfTheCardShowsTheWholeRequisite) {
    openPage();
    // Each field with a realistic value for it; the account number has 20 digits.
    const struct {
        const char* field;
        const char* text;
    } requisites[] = {
        {"supplierInnField", "550123456789"},
        {"supplierKppField", "550101001"},
        {"supplierPhoneField", "+7 (3812) 55-12-34"},
        {"supplierEmailField", "zakaz@melkombinat-sibniva.ru"},
        {"supplierAccountField", "40702810945000012345"},
        {"supplierBikField", "045209673"},
        {"supplierContractField", "2026/0417-PS"},
        {"supplierDaysField", "14"},
    };
    for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
        SCOPED_TRACE(place.window.width());
        const ScopedScreenSize screen(place.screen);
        app().resize(place.window);
        settle();
        QTest::mouseClick(app().findChild<QPushButton*>("addSupplierButton"), Qt::LeftButton);
        settle();
        auto* card = dialog<SupplierDialog>();
        ASSERT_NE(card, nullptr);
        QTest::keyClicks(card->field("supplierNameField"), "Melkombinat");
        for (const auto& r : requisites) {
            SCOPED_TRACE(r.field);
            QLineEdit* edit = card->field(r.field);
            QTest::keyClicks(edit, r.text);
            // The field took every character typed, so the width check below measures the whole
            // value.
            ASSERT_EQ(edit->text(), QString::fromLatin1(r.text));
            // The room the theme leaves for the text, less the field's own margin at each side.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            // The contents rectangle the style gives for the frame, less the text margins and 4
            // more pixels, is the width the text may use, and it must be at least the text's
            // advance.
            const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                             edit->textMargins().left() - edit->textMargins().right() - 4;
            EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text()));
        }
        // The account field must stay about twice as wide as the BIK field.
        EXPECT_GE(card->field("supplierAccountField")->width(), 2 * card->field("supplierBikField")->width() - 12);
        saveScreenshot(*card, QStringLiteral("supplier-card-requisites-%1").arg(place.window.width()));
        card->reject();
        settle();
    }
}

// A supplier's card opened with requisites longer than their fields: each shows its start, the way
// it reads, until the user goes into it.
TEST_F(SuppliersViewTest, TheCardShowsTheStartOfEveryRequisiteTooLongForItsField) {
    start();
    SupplierRequisites::Fields fields;
    fields.fullName = "Общество с ограниченной ответственностью «Мелькомбинат Сибирская нива и партнёры»";
    fields.email = "zakupki.otdel.prodazh@melkombinat-sibirskaya-niva-omsk.ru";
    fields.legalAddress = "644024, Омская область, город Омск, улица Красный Путь, дом 101, корпус 2, офис 315";
    fields.bankName = "Омское отделение № 8634 публичного акционерного общества «Сбербанк России»";
    repository().suppliers().saveSupplier(
        std::nullopt, "Мелькомбинат «Сибирская нива», оптовый отдел продаж муки, круп и отрубей, Омск", "",
        "+7 (3812) 55-12-34", SupplierRequisites(fields));
    loginWithPin(defaultPin);
    const ScopedScreenSize screen(kLaptopAndNarrowWindows[1].screen);
    window_->resize(kLaptopAndNarrowWindows[1].window);
    auto* account = openFirstAccount();
    ASSERT_NE(account, nullptr);
    QTest::mouseClick(account->findChild<QPushButton*>("supplierCardButton"), Qt::LeftButton);
    settle();
    auto* card = dialog<SupplierDialog>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    saveScreenshot(*card, "supplier-card-long-requisites-700");
    for (const char* name : {"supplierEmailField", "supplierFullNameField", "supplierAddressField", "supplierBankField",
                             "supplierNameField"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = card->field(name);
        // A precondition: each text is wider than its field, or else showing its start would prove
        // nothing.
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width()) << "the text fits its field";
        if (edit->hasFocus()) {
            // The field the card opens in keeps the cursor where typing goes on.
            EXPECT_EQ(edit->cursorPosition(), edit->text().size());
            continue;
        }
        // Every field the card did not open in has its cursor at position 0.
        EXPECT_EQ(edit->cursorPosition(), 0);
        // Drawn from its first letter: the place of the text's start is at the field's left.
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), edit->width() / 4);
    }
    // The field the user types in keeps the cursor where the typing goes; one only passed through
    // shows its start again.
    QLineEdit* email = card->field("supplierEmailField");
    // A click, End and one letter make the email field the one typed in; Tab then moves focus to
    // the bank field, which is asserted to have it.
    QTest::mouseClick(email, Qt::LeftButton);
    QTest::keyClick(email, Qt::Key_End);
    QTest::keyClicks(email, "x");
    EXPECT_TRUE(email->text().endsWith(".rux"));
    EXPECT_EQ(email->cursorPosition(), email->text().size());
    QTest::keyClick(email, Qt::Key_Tab);
    settle();
    // The email field keeps its cursor at the end after losing focus because it was typed in,
    // while the bank field, only tabbed through, goes back to position 0.
    EXPECT_EQ(email->cursorPosition(), email->text().size());
    QLineEdit* bank = card->field("supplierBankField");
    ASSERT_TRUE(bank->hasFocus());
    QTest::keyClick(bank, Qt::Key_Tab);
    settle();
    EXPECT_EQ(bank->cursorPosition(), 0);
    saveScreenshot(*card, "supplier-card-long-requisites-typed-700");
}

// Requisites the card has no field for are set up front, the card is edited and saved, and they
// must come back unchanged.
TEST_F(SuppliersViewTest, SavingTheCardKeepsTheRequisitesItDoesNotShow) {
    start();
    SupplierRequisites::Fields fields;
    fields.ogrn = "1027700132195";
    fields.actualAddress = "Москва, склад 4";
    fields.correspondentAccount = "30101810400000000225";
    fields.contactPerson = "Анна";
    fields.contractDate = 1767225600;
    const std::int64_t id =
        repository().suppliers().saveSupplier(std::nullopt, "Зерно", "", "", SupplierRequisites(fields)).id();
    loginWithPin(defaultPin);
    app().findChild<QToolButton*>("nav_suppliers")->click();
    waitForReads();

    auto* list = app().findChild<QListView*>("suppliersList");
    emit list->clicked(list->model()->index(0, 0));
    settle();
    auto* account = dialog<SupplierAccountDialog>();
    ASSERT_NE(account, nullptr);
    auto* title = account->findChild<QLabel*>("supplierAccountTitle");
    // With no full name given, the title shows the short name.
    EXPECT_EQ(title->text(), "Зерно");
    account->findChild<QPushButton*>("supplierCardButton")->click();
    settle();
    auto* card = dialog<SupplierDialog>();
    ASSERT_NE(card, nullptr);
    card->field("supplierPhoneField")->setText("+7 900 000-00-00");
    card->field("supplierFullNameField")->setText("ООО «Зерно»");
    card->findChild<QPushButton*>("supplierSaveButton")->click();
    waitForReads();
    // The account still open is titled by the full name now given.
    EXPECT_EQ(title->text(), "ООО «Зерно»");
    EXPECT_EQ(account->windowTitle(), "ООО «Зерно»");

    // Read back from the repository: the phone has changed and every requisite the card does not
    // show is kept.
    const Supplier saved = *repository().suppliers().supplierById(id);
    EXPECT_EQ(saved.phone(), "+7 900 000-00-00");
    EXPECT_EQ(saved.requisites().ogrn(), "1027700132195");
    EXPECT_EQ(saved.requisites().actualAddress(), "Москва, склад 4");
    EXPECT_EQ(saved.requisites().correspondentAccount(), "30101810400000000225");
    EXPECT_EQ(saved.requisites().contactPerson(), "Анна");
    EXPECT_EQ(saved.requisites().contractDate(), std::optional<Instant>(1767225600));
}

}  // namespace
}  // namespace kavro::test
