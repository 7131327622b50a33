// A refusal in a dialog is about the values it was given: through the real start-up, the dialogs of
// the suppliers', the customers' and the money page drop it as soon as the user changes what it
// was about, and their buttons stay where they were; untouched, it stays. The line under a field
// that names its slip goes as soon as that field is changed, and the other fields' lines stay.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/models/supplier_requisites.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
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

}  // namespace
}  // namespace kavro::test
