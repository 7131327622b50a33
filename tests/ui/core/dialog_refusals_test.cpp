// A refusal in a dialog is about the values it was given: through the real start-up, the dialogs of
// the suppliers', the customers' and the money page drop it as soon as the user changes what it
// was about, and their buttons stay where they were; untouched, it stays. The line under a field
// that names its slip goes as soon as that field is changed, and the other fields' lines stay. A
// reason typed of characters that show nothing is no reason to any dialog that asks for one.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/supplier_requisites.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using Page = ShellDestination::Page;

class DialogRefusalsTest : public UiTest {
protected:
    void SetUp() override {
        start();
        repository().customers().setCustomersEnabled(true);
        // Names of 80 letters in the dialogs' titles.
        repository().suppliers().saveSupplier(
            std::nullopt, "Общество с ограниченной ответственностью «Мелькомбинат Сибирская нива» Омск", "", "",
            SupplierRequisites(SupplierRequisites::Fields{}));
        repository().customers().saveCustomer(
            std::nullopt, "Индивидуальный предприниматель Константинопольская Анастасия Владиславовна", "", "", "", 0,
            Money::zero, "");
        loginWithPin(defaultPin);
    }

    void waitForReads() {
        settle();
        app().registry().get<BackgroundReads>().waitIdle();
        settle();
    }
    void showPage(Page page) {
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        shell->select(page);
        waitForReads();
    }
    // The dialog in front, the one last opened.
    QDialog* shownDialog(const char* name) {
        QDialog* found = nullptr;
        for (QDialog* dialog : app().findChildren<QDialog*>(QString::fromLatin1(name))) {
            if (dialog->isVisible()) found = dialog;
        }
        if (found == nullptr) throw std::logic_error(std::string("no dialog ") + name);
        return found;
    }
    QDialog* fromAccount(const char* list, const char* account, const char* button, const char* payment) {
        auto* rows = app().findChild<QListView*>(QString::fromLatin1(list));
        emit rows->clicked(rows->model()->index(0, 0));
        settle();
        QTest::mouseClick(shownDialog(account)->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        settle();
        return shownDialog(payment);
    }
    template <class T = QWidget>
    static T* child(QWidget* within, const char* name) {
        T* found = within->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) throw std::logic_error(std::string("no widget ") + name);
        return found;
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        field->selectAll();
        typeText(field, text);
    }
    static QString messageIn(QWidget* dialog) {
        SnackBar* bar = SnackBar::existing(dialog);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    static QRect onScreen(QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }
    // The line under a field, as the user sees it: empty when it is not shown.
    static QString lineUnder(QWidget* dialog, const char* name) {
        auto* line = child<QLabel>(dialog, name);
        return line->isVisible() ? line->text() : QString();
    }
    // Opens each case's dialog in turn, on a laptop's screen with the window as large as it goes and
    // in the narrow window, and runs `check` on it once it is active; `shot` names the case and the
    // window's width.
    template <class Case, std::size_t count, class Check>
    void inEachDialog(const Case (&cases)[count], Check check) {
        for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
            SCOPED_TRACE(place.window.width());
            const ScopedScreenSize screen(place.screen);
            window_->resize(place.window);
            settle();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                QDialog* dialog = c.open();
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
                check(c, dialog,
                      QString::fromLatin1(c.name).replace(' ', '-') + QStringLiteral("-%1").arg(place.window.width()));
            }
        }
    }
    QDialog* openFrom(Page page, const char* button, const char* dialog) {
        showPage(page);
        QTest::mouseClick(child<QPushButton>(&app(), button), Qt::LeftButton);
        settle();
        return shownDialog(dialog);
    }
};

TEST_F(DialogRefusalsTest, ARefusalGoesOnceTheValueItWasAboutIsChanged) {
    const struct Case {
        const char* name;
        std::function<QDialog*()> open;
        // What is typed or chosen before the refused press, and what mends it.
        std::function<void(QDialog*)> refused;
        const char* button;
        QString refusal;
        std::function<void(QDialog*)> mend;
    } cases[] = {
        {"supplier payment",
         [this] {
             showPage(Page::suppliers);
             return fromAccount("suppliersList", "supplierAccountDialog", "supplierPayButton", "supplierPaymentDialog");
         },
         [](QDialog*) {}, "supplierPaymentRecord", QStringLiteral("Введите сумму больше нуля"),
         [](QDialog* dialog) { typeInto(child<QLineEdit>(dialog, "supplierPaymentAmount"), QStringLiteral("5")); }},
        {"customer payment",
         [this] {
             showPage(Page::customers);
             return fromAccount("customersList", "customerAccountDialog", "customerReceiveButton",
                                "customerPaymentDialog");
         },
         [](QDialog*) {}, "customerPaymentRecord", QStringLiteral("Введите сумму"),
         [](QDialog* dialog) { typeInto(child<QLineEdit>(dialog, "customerPaymentAmount"), QStringLiteral("9")); }},
        {"expense",
         [this] {
             showPage(Page::finance);
             QTest::mouseClick(child<QPushButton>(&app(), "addExpenseButton"), Qt::LeftButton);
             settle();
             return shownDialog("expenseDialog");
         },
         [](QDialog* dialog) { typeInto(child<QLineEdit>(dialog, "expenseAmountField"), QStringLiteral("500")); },
         "expenseRecordButton", QStringLiteral("Выберите статью расхода"),
         [](QDialog* dialog) {
             // An article chosen from the keyboard, as with the list open.
             auto* articles = child<QComboBox>(dialog, "expenseCategoryField");
             QTest::keyClick(articles, Qt::Key_Down);
             settle();
             ASSERT_GE(articles->currentIndex(), 0);
         }},
    };
    inEachDialog(cases, [&](const Case& c, QDialog* dialog, const QString& shot) {
        c.refused(dialog);
        auto* button = child<QPushButton>(dialog, c.button);
        const QRect before = onScreen(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        ASSERT_EQ(messageIn(dialog), c.refusal);
        saveScreenshot(*dialog, QStringLiteral("refused-") + shot);
        // Nothing changed, it stays.
        settle();
        EXPECT_EQ(messageIn(dialog), c.refusal);

        c.mend(dialog);
        settle();
        EXPECT_EQ(messageIn(dialog), QString());
        EXPECT_EQ(onScreen(button), before);
        saveScreenshot(*dialog, QStringLiteral("mended-") + shot);
        dialog->reject();
        settle();
        for (QDialog* open : app().findChildren<QDialog*>()) {
            if (open->isVisible()) open->reject();
        }
        settle();
    });
}

TEST_F(DialogRefusalsTest, TheLineUnderAFieldGoesOnceThatFieldIsChanged) {
    const QString longName =
        QStringLiteral("Общество с ограниченной ответственностью «Торговый дом Сибирская нива» Омск");
    struct Field {
        const char* field;
        QString refused;
        const char* line;
        QString message;
        QString mended;
    };
    const struct Case {
        const char* name;
        std::function<QDialog*()> open;
        // What else the press needs, typed or chosen before it.
        std::function<void(QDialog*)> prepare;
        const char* button;
        std::vector<Field> fields;
    } cases[] = {
        {"expense",
         [this] { return openFrom(Page::finance, "addExpenseButton", "expenseDialog"); },
         [](QDialog* dialog) {
             auto* articles = child<QComboBox>(dialog, "expenseCategoryField");
             articles->setFocus();
             QTest::keyClick(articles, Qt::Key_Down);
         },
         "expenseRecordButton",
         {{"expenseAmountField", QStringLiteral("12,5О"), "expenseAmountFieldError",
           QStringLiteral("Введите сумму числом"), QStringLiteral("1 489 990,00")}}},
        {"supplier card",
         [this] { return openFrom(Page::suppliers, "addSupplierButton", "supplierDialog"); },
         [longName](QDialog* dialog) { typeInto(child<QLineEdit>(dialog, "supplierNameField"), longName); },
         "supplierSaveButton",
         {{"supplierDaysField", QStringLiteral("две недели"), "supplierDaysError",
           QStringLiteral("Введите целое число дней"), QStringLiteral("14")},
          {"supplierLimitField", QStringLiteral("много"), "supplierLimitError", QStringLiteral("Введите сумму"),
           QStringLiteral("1 489 990,00")}}},
        {"customer card",
         [this] { return openFrom(Page::customers, "addCustomerButton", "customerDialog"); },
         [longName](QDialog* dialog) { typeInto(child<QLineEdit>(dialog, "customerNameField"), longName); },
         "customerSaveButton",
         {{"customerDiscountField", QStringLiteral("пять"), "customerDiscountError", QStringLiteral("Введите число"),
           QStringLiteral("5")},
          {"customerLimitField", QStringLiteral("10 тыс"), "customerLimitError", QStringLiteral("Введите сумму"),
           QStringLiteral("10000")}}},
        {"product card",
         [this] { return openFrom(Page::products, "newProductButton", "productDialog"); },
         [](QDialog*) {},
         "saveProductButton",
         {{"productNameField", QString(), "productNameFieldError", QStringLiteral("Обязательное поле"), longName},
          {"productPriceField", QStringLiteral("12,5О"), "productPriceFieldError", QStringLiteral("Введите число"),
           QStringLiteral("1 489 990,00")}}},
    };
    inEachDialog(cases, [&](const Case& c, QDialog* dialog, const QString& shot) {
        c.prepare(dialog);
        for (const Field& f : c.fields) typeInto(child<QLineEdit>(dialog, f.field), f.refused);
        QTest::mouseClick(child<QPushButton>(dialog, c.button), Qt::LeftButton);
        settle();
        ASSERT_TRUE(dialog->isVisible());
        for (const Field& f : c.fields) EXPECT_EQ(lineUnder(dialog, f.line), f.message) << f.field;
        saveScreenshot(*dialog, QStringLiteral("field-refused-") + shot);
        // Nothing changed, they stay.
        settle();
        for (const Field& f : c.fields) EXPECT_EQ(lineUnder(dialog, f.line), f.message) << f.field;

        // Each field mended in turn: its own line goes, the lines of those not yet mended stay.
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            typeInto(child<QLineEdit>(dialog, c.fields[i].field), c.fields[i].mended);
            settle();
            EXPECT_EQ(lineUnder(dialog, c.fields[i].line), QString()) << c.fields[i].field;
            for (std::size_t j = i + 1; j < c.fields.size(); ++j)
                EXPECT_EQ(lineUnder(dialog, c.fields[j].line), c.fields[j].message) << c.fields[j].field;
        }
        saveScreenshot(*dialog, QStringLiteral("field-mended-") + shot);
        dialog->reject();
        settle();
    });
}

// A reason the program asks for holds something to read. Typed into its dialog in an active window,
// of characters that show nothing (Hangul fillers, the blank Braille pattern, a Mongolian vowel
// separator, invisible operators, marks with no letter to sit on, a variation selector, a tag), it
// is refused with the reason's own words and nothing is written: cancelling a document, deleting
// an expense, correcting the stock, closing a shift with a difference.
TEST_F(DialogRefusalsTest, AReasonTypedOfCharactersThatShowNothingIsRefusedWithItsOwnWords) {
    ProductInput rice;
    rice.name = "Рис круглозёрный «Кубань» шлифованный, первый сорт, мешок 25 кг, урожай этого года";
    rice.price = Money::fromMinor(148999000);
    rice.cost = Money::fromMinor(99000);
    rice.openingStock = 5;
    const Product saved = repository().products().saveProduct(rice);
    repository().documents().createDocument({{.cost = rice.cost, .product = saved, .quantity = 2}}, "", std::nullopt,
                                            std::nullopt, "receipt");
    SqliteConnection& db = repository().database().db();  // this start's
    // A card one more than its journal, for the stock page to correct.
    db.execute("UPDATE products SET stock = stock + 1 WHERE id = ?", {saved.id()});
    repository().expenses().addExpense(
        Money::fromMinor(148999000), db.scalar("SELECT id FROM expense_categories WHERE code = 'rent'").integer(), "",
        "Счёт 4", db.scalar("SELECT id FROM employees WHERE role = 'admin'").integer(), "", "bank", AppClock().now());
    // The shop as the program finds it at its start, with the shift open for its closing.
    start();
    loginWithPin(defaultPin);
    const ScopedScreenSize screen(kLaptopAndNarrowWindows[0].screen);
    window_->resize(kLaptopAndNarrowWindows[0].window);
    showPage(Page::pos);
    QTest::mouseClick(child<QPushButton>(&app(), "shiftButton"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(session().shiftOpen());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

    const struct Case {
        const char* name;
        std::function<QDialog*()> open;
        const char* field;
        const char* confirm;
        QString refusal;
        // Where the refusal shows: in the dialog that stays open, or on the page once it has closed.
        bool inDialog;
    } cases[] = {
        {"cancelling a document",
         [this] {
             showPage(Page::documents);
             auto* list = child<QListView>(&app(), "documentsList");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualRect(list->model()->index(0, 0)).center());
             settle();
             auto* menu = child<QMenu>(&app(), "documentMenu");
             child<QAction>(menu, "menu_cancel")->trigger();
             menu->close();
             settle();
             return shownDialog("reasonDialog");
         },
         "reasonField", "confirmAccept", QStringLiteral("Укажите причину отмены"), false},
        {"deleting an expense",
         [this] {
             showPage(Page::finance);
             QTest::mouseClick(child<QAbstractButton>(&app(), "deleteExpenseButton"), Qt::LeftButton);
             settle();
             return shownDialog("deleteExpenseDialog");
         },
         "deleteReasonField", "deleteConfirm", QStringLiteral("Укажите причину удаления"), false},
        {"correcting the stock",
         [this, &saved] {
             showPage(Page::stock);
             QTest::mouseClick(child<QAbstractButton>(&app(), "problemsSegment"), Qt::LeftButton);
             settle();
             auto* card = app().findChild<QWidget*>(QStringLiteral("discrepancy_") + QString::number(saved.id()));
             QTest::mouseClick(child<QAbstractButton>(card, "reconcileButton"), Qt::LeftButton);
             settle();
             return shownDialog("reasonDialog");
         },
         "reasonField", "confirmAccept", QStringLiteral("Укажите причину исправления"), false},
        {"closing a shift with a difference",
         [this] {
             showPage(Page::pos);
             QTest::mouseClick(child<QPushButton>(&app(), "shiftButton"), Qt::LeftButton);
             settle();
             QDialog* close = shownDialog("closeShiftDialog");
             typeInto(child<QLineEdit>(close, "countedCashField"), QStringLiteral("1 489 990,00"));
             return close;
         },
         "cashierCommentField", "confirmCloseShiftButton",
         QStringLiteral("Расхождение 1\u00A0489\u00A0990,00\u00A0₽ — опишите причину"),
         true},
    };
    const QString blanks[] = {
        QStringLiteral("\u3164"),       QStringLiteral("\uFFA0\u3164"), QStringLiteral("\u115F\u1160"),
        QStringLiteral("\u2800\u2800"), QStringLiteral("\u180E"),       QStringLiteral("\u2061\u2062"),
        QStringLiteral("\u0301"),       QStringLiteral("\uFE0F"),       QString::fromUcs4(U"\U000E0020"),
        QStringLiteral("\u034F\u17B4"),
    };
    // Everything the four would write.
    const auto footprint = [this] {
        std::vector<std::int64_t> out;
        for (const char* sql :
             {"SELECT COUNT(*) FROM documents WHERE status = 'cancelled'", "SELECT COUNT(*) FROM expenses",
              "SELECT COUNT(*) FROM stock_movements", "SELECT COUNT(*) FROM stock_batches",
              "SELECT COUNT(*) FROM cash_movements", "SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL",
              "SELECT COUNT(*) FROM audit_log"}) {
            out.push_back(repository().database().db().scalar(sql).integer());
        }
        return out;
    };
    const std::vector<std::int64_t> before = footprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& blank : blanks) {
            SCOPED_TRACE(blank.toStdString());
            if (SnackBar* bar = SnackBar::existing(window_.get())) bar->dismiss();
            QDialog* dialog = c.open();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            auto* field = child<QLineEdit>(dialog, c.field);
            field->setFocus();
            typeText(field, blank);
            ASSERT_EQ(field->text(), blank) << "typed as it is";
            QTest::mouseClick(child<QPushButton>(dialog, c.confirm), Qt::LeftButton);
            settle();
            if (c.inDialog) {
                EXPECT_EQ(messageIn(dialog), c.refusal);
                dialog->reject();
                settle();
            } else {
                EXPECT_EQ(snackBarText(), c.refusal);
            }
            EXPECT_EQ(footprint(), before);
        }
    }
    EXPECT_TRUE(session().shiftOpen());
}

}  // namespace
}  // namespace kavro::test
