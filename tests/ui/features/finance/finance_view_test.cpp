/*
 * Exercises the money page: refusals in the expense dialog, deleting an expense with a required
 * reason, and the profit card together with which controls each set of rights sees. Reads arrive
 * through BackgroundReads, so every action that reloads is followed by waitForReads(), which waits
 * for the reads to finish and then processes events. ReportShop puts a day of sales and a return
 * into the repository, and the tests add expenses and employees straight through the repositories
 * before opening the page.
 */
#include "ui/features/finance/finance_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/till_fixture.h"
#include "data/services/database/database_service.h"
#include "report_shop.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/finance/expense_row.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Money text on the page contains no-break spaces. Turning them into ordinary spaces lets expected
// values be written as "1 500,00 ₽".
QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }

class FinanceViewTest : public UiTest {
protected:
    void waitForReads() {
        // Waits for the reads first and then settles, so results queued back to the UI are
        // delivered before anything is checked.
        app().registry().get<BackgroundReads>().waitIdle();
        settle();
    }

    // Logs in with the PIN and opens the money page once its load has arrived.
    FinanceView& openFinance(const QString& pin = defaultPin) {
        loginWithPin(pin);
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        // The page loads its data after being selected, hence the wait before searching for it.
        shell->select(ShellDestination::Page::finance);
        waitForReads();
        auto* page = window_->findChild<FinanceView*>();
        if (page == nullptr) throw std::logic_error("the money page is not shown");
        return *page;
    }

    // Dereferences without a check; only valid after openFinance().
    FinanceView& page() { return *window_->findChild<FinanceView*>(); }

    std::int64_t categoryId(const std::string& code) {
        // The category id is looked up by its code with a direct SQL query, for adding expenses
        // outside the UI.
        return repository()
            .database()
            .db()
            .scalar("SELECT id FROM expense_categories WHERE code = ?", {code})
            .integer();
    }

    // The profit card's lines, "label = amount".
    QStringList profitLines() {
        QStringList lines;
        QWidget* card = page().findChild<QWidget*>("profitCard");
        // No card means an empty list; the permission cases treat that as "profit hidden".
        if (card == nullptr) return lines;
        QString label;
        // Each amount label is paired with the last other label before it in child order, so this
        // depends on labels being created in label-then-amount order.
        for (QLabel* text : card->findChildren<QLabel*>()) {
            if (text->objectName() == "profitAmount") {
                lines << plain(label + " = " + text->text());
            } else {
                label = text->text();
            }
        }
        return lines;
    }

    QList<ExpenseRow*> rows() { return page().findChildren<ExpenseRow*>(); }

    ExpenseDialog& openDialog() {
        QTest::mouseClick(page().findChild<QPushButton*>("addExpenseButton"), Qt::LeftButton);
        settle();
        auto* dialog = page().findChild<ExpenseDialog*>();
        if (dialog == nullptr) throw std::logic_error("the expense dialog is not open");
        return *dialog;
    }

    void type(QWidget& dialog, const char* field, const QString& text) {
        auto* edit = dialog.findChild<QLineEdit*>(field);
        // Typed as one insertion: the test keyboard knows no Cyrillic keys.
        edit->clear();
        edit->insert(text);
    }

    void choose(ExpenseDialog& dialog, const QString& category) {
        auto* box = dialog.findChild<QComboBox*>("expenseCategoryField");
        // If the title is missing, findText returns -1 and the selection is cleared.
        box->setCurrentIndex(box->findText(category));
    }

    void click(QWidget& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        // Recording or deleting can trigger a reload, so a click is followed by a wait for the
        // reads.
        waitForReads();
    }

    QString dialogMessage(QWidget& dialog) {
        auto* bar = dialog.findChild<SnackBar*>("snackBar");
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }

    std::int64_t expensesStored() {
        // Counts rows in the table directly, independent of what the page shows.
        return repository().database().db().scalar("SELECT COUNT(*) FROM expenses").integer();
    }
};

TEST_F(FinanceViewTest, TheExpenseDialogRefusesWhatItCannotRecordAndKeepsTheInput) {
    start();
    ReportShop shop(repository());  // 400,00 ₽ in the drawer after the sales and the return
    FinanceView& money = openFinance();
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(plain(money.findChild<QLabel*>("emptyText")->text()),
              "За период расходов не записано.\nЗапишите расход кнопкой «Расход».");
    EXPECT_EQ(plain(money.findChild<QLabel*>("expensesTotal")->text()), "0,00 ₽");

    ExpenseDialog& dialog = openDialog();
    type(dialog, "expenseAmountField", "500");
    // An amount without a category is refused first.
    click(dialog, "expenseRecordButton");
    EXPECT_EQ(dialogMessage(dialog), "Выберите статью расхода");

    // A slip in the amount is named under the field and nothing is recorded as zero or as anything.
    choose(dialog, "Аренда");
    type(dialog, "expenseAmountField", "12,5О");
    click(dialog, "expenseRecordButton");
    auto* amountError = dialog.findChild<QLabel*>("expenseAmountFieldError");
    // A malformed amount is reported under the field and no row is written.
    EXPECT_TRUE(amountError->isVisible());
    EXPECT_EQ(amountError->text(), "Введите сумму числом");
    EXPECT_EQ(expensesStored(), 0);

    type(dialog, "expenseAmountField", "500");
    type(dialog, "expenseCounterpartyField", "ИП Соколов");
    click(dialog, "expenseRecordButton");
    EXPECT_FALSE(amountError->isVisible());
    // Paying 500 in cash exceeds the 400 in the drawer, so the record is refused and the input
    // kept.
    EXPECT_EQ(dialogMessage(dialog), "В кассе недостаточно наличных");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("expenseCounterpartyField")->text(), "ИП Соколов");
    EXPECT_EQ(expensesStored(), 0);
    page().window()->resize(1280, 900);
    settle();
    saveScreenshot(dialog, "expense-dialog-refused");

    // The same expense paid from the bank account is recorded, and the page lists it.
    QTest::mouseClick(dialog.findChild<QPushButton*>("bankSegment"), Qt::LeftButton);
    click(dialog, "expenseRecordButton");
    EXPECT_EQ(page().findChild<ExpenseDialog*>(), nullptr);
    EXPECT_EQ(snackBarText(), "Расход записан");
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(plain(page().findChild<QLabel*>("expensesTotal")->text()), "500,00 ₽");
    // The expense has no document number, so it is counted on this line and its row carries the
    // mark.
    EXPECT_EQ(plain(page().findChild<QLabel*>("withoutDocumentLine")->text()), "Без подтверждающего документа: 1");
    EXPECT_NE(rows().first()->findChild<QLabel*>("noDocumentMark"), nullptr);
}

TEST_F(FinanceViewTest, ADeleteAsksItsReasonAndAnEmptyOneIsRefused) {
    start();
    const std::int64_t admin =
        repository().database().db().scalar("SELECT id FROM employees WHERE role = 'admin'").integer();
    // A 1 500 rent expense paid by bank, with "Счёт 4" as its document, recorded by the
    // administrator at the current time.
    const std::int64_t id = repository().expenses().addExpense(rub(1500), categoryId("rent"), "", "Счёт 4", admin, "",
                                                               "bank", AppClock().now());
    openFinance();
    ASSERT_EQ(rows().size(), 1);
    // A document number backs it: no warning, no line.
    EXPECT_EQ(rows().first()->findChild<QLabel*>("noDocumentMark"), nullptr);
    EXPECT_EQ(page().findChild<QLabel*>("withoutDocumentLine"), nullptr);

    QTest::mouseClick(rows().first()->findChild<QToolButton*>("deleteExpenseButton"), Qt::LeftButton);
    settle();
    auto* question = page().findChild<DeleteExpenseDialog*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), "Удалить расход?");
    EXPECT_EQ(plain(question->findChild<QLabel*>("deleteExpenseContent")->text()), "Аренда · 1 500,00 ₽");
    // An empty reason is refused in the window's snack bar and the row stays.
    click(*question, "deleteConfirm");
    EXPECT_EQ(snackBarText(), "Укажите причину удаления");
    EXPECT_EQ(rows().size(), 1);

    QTest::mouseClick(rows().first()->findChild<QToolButton*>("deleteExpenseButton"), Qt::LeftButton);
    settle();
    question = page().findChild<DeleteExpenseDialog*>();
    type(*question, "deleteReasonField", "Записан дважды");
    click(*question, "deleteConfirm");
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(expensesStored(), 0);
    // The audit log keeps the reason given for the deletion.
    EXPECT_EQ(
        repository()
            .database()
            .db()
            .scalar("SELECT reason FROM audit_log WHERE entity_id = ? AND new_value = 'удалён'", {std::to_string(id)})
            .text(),
        "Записан дважды");
}

TEST_F(FinanceViewTest, TheProfitCardOfAHandBuiltDayAndWhoSeesWhat) {
    start();
    ReportShop shop(repository());
    // Revenue 750,00 and cost 390,00 net of the return; 600,00 came into the drawer and 200,00 left it.
    repository().expenses().addExpense(rub(50), categoryId("rent"), "", "", shop.adminId, "", "bank", AppClock().now());
    repository().employees().saveEmployee(std::nullopt, "Вера", {"sell", "view_profit"}, "4821", "cashier");
    repository().employees().saveEmployee(std::nullopt, "Глеб", {"sell", "manage_expenses"}, "5932", "cashier");
    // The app is started again so that the page is built on the data written above.
    start();
    openFinance();
    // Traced: 750 − 390 = 360 gross; 360 − 0 − 50 = 310 net; cash flow is 600 − 200 = 400, because
    // the bank expense does not touch the drawer.
    EXPECT_EQ(profitLines(), (QStringList{"Выручка = 750,00 ₽",
                                          "Себестоимость проданного = -390,00 ₽",
                                          "Валовая прибыль = 360,00 ₽", "Списания = 0,00 ₽",
                                          "Расходы магазина = -50,00 ₽",
                                          "Чистая управленческая прибыль = 310,00 ₽",
                                          "Денежный поток = 400,00 ₽"}));
    EXPECT_TRUE(page().findChild<QPushButton*>("addExpenseButton")->isVisible());
    page().window()->resize(1280, 900);
    settle();
    saveScreenshot(*page().window(), "finance-1280");
    page().window()->resize(420, 900);
    settle();
    saveScreenshot(*page().window(), "finance-420");

    struct Case {
        const char* pin;
        bool profit;
        bool manage;
    };
    // Each case restarts the app and logs in with that employee's PIN. The view_profit holder sees
    // the card but cannot add expenses, while the manage_expenses holder can add and delete but
    // sees no card.
    for (const Case& c : {Case{"4821", true, false}, Case{"5932", false, true}}) {
        start();
        openFinance(c.pin);
        EXPECT_EQ(!profitLines().isEmpty(), c.profit) << c.pin;
        EXPECT_EQ(page().findChild<QPushButton*>("addExpenseButton")->isVisible(), c.manage) << c.pin;
        // Both see the single expense row, whatever their rights.
        ASSERT_EQ(rows().size(), 1) << c.pin;
        EXPECT_EQ(rows().first()->findChild<QToolButton*>("deleteExpenseButton") != nullptr, c.manage) << c.pin;
    }
}

}  // namespace
}  // namespace kavro::test
