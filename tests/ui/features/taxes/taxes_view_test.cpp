/*
 * Drives the taxes page of the running app through its widgets and checks both what it shows and
 * what lands in the SQLite database. The fixture logs in, opens the taxes page in the desktop
 * shell and waits for background reads before each check, because the page fills itself
 * asynchronously. Helpers click buttons found by object name, type whole strings into line edits
 * and read labels, dialog messages and single SQL values. Each test saves a tax profile or seeds
 * rows first, then works through setup, book export, patent, contribution or rate-refusal flows,
 * saving screenshots along the way.
 */
#include "ui/features/taxes/taxes_view.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/services/database/database_service.h"
#include "report_shop.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/date_picker_dialog.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/features/taxes/contribution_dialog.h"
#include "ui/features/taxes/patent_dialog.h"
#include "ui/features/taxes/tax_profile_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/taxes_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Formatted labels may hold no-break spaces; turning them into ordinary spaces lets expectations
// be written with plain spaces.
QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }

class TaxesViewTest : public UiTest {
protected:
    // Background reads finish off the GUI thread, so the test waits for them to go idle and then
    // lets queued events repaint the page; checking earlier would see stale widgets.
    void waitForReads() {
        app().registry().get<BackgroundReads>().waitIdle();
        settle();
    }

    // Requires the home widget after login to be a DesktopShell; anything else throws, so a failed
    // login stops the test instead of producing null dereferences later.
    TaxesView& openTaxes() {
        loginWithPin(defaultPin);
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        shell->select(ShellDestination::Page::taxes);
        waitForReads();
        return page();
    }

    // Looks the page up on every call rather than caching it, since the page may rebuild its
    // children after a save.
    TaxesView& page() {
        auto* shown = window_->findChild<TaxesView*>();
        if (shown == nullptr) throw std::logic_error("the taxes page is not shown");
        return *shown;
    }

    TaxService& tax() { return repository().tax(); }
    SqliteConnection& db() { return repository().database().db(); }

    QString subtitle() { return page().findChild<QLabel*>("pageSubtitle")->text(); }

    // Dialogs are looked up as children of the page, so a dialog opened with another parent is
    // reported as missing by the throw.
    template <class Dialog>
    Dialog& dialogAfter(const char* button) {
        QTest::mouseClick(page().findChild<QPushButton*>(button), Qt::LeftButton);
        settle();
        auto* dialog = page().findChild<Dialog*>();
        if (dialog == nullptr) throw std::logic_error(std::string("no dialog after ") + button);
        return *dialog;
    }

    // Waits for reads after the click because saving from a dialog makes the page reload its data.
    void click(QWidget& where, const char* button) {
        QTest::mouseClick(where.findChild<QPushButton*>(button), Qt::LeftButton);
        waitForReads();
    }

    void type(QWidget& dialog, const char* field, const QString& text) {
        // One insertion: the test keyboard knows no Cyrillic keys.
        auto* edit = dialog.findChild<QLineEdit*>(field);
        edit->clear();
        edit->insert(text);
    }

    // A missing or hidden snack bar yields an empty string, which lets a test assert that no
    // message was shown.
    QString dialogMessage(QWidget& dialog) {
        auto* bar = dialog.findChild<SnackBar*>("snackBar");
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }

    // Returns a "(no …)" marker rather than throwing, so a failed EXPECT prints which card or
    // label was absent while the test goes on.
    QString labelText(const char* card, const char* label) {
        QWidget* holder = page().findChild<QWidget*>(card);
        if (holder == nullptr) return QStringLiteral("(no %1)").arg(card);
        auto* text = holder->findChild<QLabel*>(label);
        return text != nullptr ? plain(text->text()) : QStringLiteral("(no %1)").arg(label);
    }

    // Reads the first column of the first row as an integer; only meant for single-value queries
    // such as counts.
    std::int64_t count(const char* sql) { return db().scalar(sql).integer(); }
};

// A shop with no saved profile shows the setup prompt instead of the tax cards; saving the
// dialog's defaults (sole proprietor, income-only USN, no employees) replaces the prompt with the
// USN card.
TEST_F(TaxesViewTest, AFreshShopIsAskedForItsRegimeAndTheSavedProfileLeavesThePrompt) {
    start();
    TaxesView& taxes = openTaxes();
    EXPECT_EQ(subtitle(), "Выберите налоговый режим");
    ASSERT_NE(taxes.findChild<QWidget*>("setupPrompt"), nullptr);
    EXPECT_EQ(taxes.findChild<QWidget*>("usnCard"), nullptr);
    taxes.window()->resize(1280, 800);
    settle();
    saveScreenshot(*taxes.window(), "taxes-setup-1280");

    auto& dialog = dialogAfter<TaxProfileDialog>("setupButton");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("ipSegment")->isChecked());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("usnIncomeRegime")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("hasEmployees")->isChecked());
    saveScreenshot(dialog, "tax-profile-dialog");
    click(dialog, "profileSave");
    EXPECT_EQ(tax().profile().regime(), TaxRegime::usnIncome);
    EXPECT_EQ(subtitle(), "Индивидуальный предприниматель · УСН «Доходы»");
    EXPECT_EQ(page().findChild<QWidget*>("setupPrompt"), nullptr);
    EXPECT_NE(page().findChild<QWidget*>("usnCard"), nullptr);

    // A second visit preselects what was saved; a company on income minus expenses is stored as such.
    auto& again = dialogAfter<TaxProfileDialog>("profileButton");
    EXPECT_TRUE(again.findChild<QRadioButton*>("usnIncomeRegime")->isChecked());
    // The segment is clicked while the radio and checkbox are set directly; the save must still
    // store all three choices together.
    QTest::mouseClick(again.findChild<QPushButton*>("oooSegment"), Qt::LeftButton);
    again.findChild<QRadioButton*>("usnIncomeExpenseRegime")->setChecked(true);
    again.findChild<QCheckBox*>("hasEmployees")->setChecked(true);
    click(again, "profileSave");
    const TaxProfile saved = tax().profile();
    EXPECT_EQ(saved.businessForm(), BusinessForm::ooo);
    EXPECT_EQ(saved.regime(), TaxRegime::usnIncomeExpense);
    EXPECT_TRUE(saved.hasEmployees());
    EXPECT_EQ(subtitle(), "ООО · УСН «Доходы минус расходы»");
    EXPECT_NE(page().findChild<QWidget*>("usnExpenseCard"), nullptr);
}

// ReportShop seeds sales worth 750,00 ₽ in this year's period; exporting writes the book into an
// exports folder under the data folder.
TEST_F(TaxesViewTest, TheBookIsExportedBesideTheDatabaseWithOneByteOrderMarkAndTheMessage) {
    start();
    ReportShop shop(repository());
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    TaxesView& taxes = openTaxes();
    EXPECT_EQ(labelText("incomeCard", "incomeTotal"), "750,00 ₽");
    taxes.window()->resize(1280, 1400);
    settle();
    saveScreenshot(*taxes.window(), "taxes-usn-1280");

    click(*taxes.findChild<QWidget*>("incomeCard"), "exportBookButton");
    // The period starts on the first of January of this year.
    const std::string year = std::to_string(localTime(AppClock().now()).tm_year + 1900);
    // For example, a run in 2025 expects exports/kudir-2025-01.csv.
    const std::filesystem::path file = std::filesystem::path(dataFolder()) / "exports" / ("kudir-" + year + "-01.csv");
    EXPECT_EQ(snackBarText(), "КУДиР выгружена: " + QString::fromStdString(file.string()));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string book = text.str();
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // the byte order mark directly followed by the heading.
    EXPECT_EQ(book.rfind("\xEF\xBB\xBF"
                         "Предварительный расчёт.",
                         0),
              0u);
    // Searching from offset 3, past the leading mark, proves no second mark was written further
    // down.
    EXPECT_EQ(book.find("\xEF\xBB\xBF", 3), std::string::npos);
    EXPECT_NE(book.find(";;;Итого;750,00\n"), std::string::npos) << book;
}

// The cost field is filled with letters in place of the zeros, which must be refused under the
// field without writing any patent row.
TEST_F(TaxesViewTest, APatentOfOneDayOrWithAnUnreadableCostIsRefusedAndAGoodOneIsListed) {
    start();
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::psn);
    TaxesView& taxes = openTaxes();
    EXPECT_EQ(labelText("patentsCard", "cardNote"), "Добавьте патент, чтобы вести книгу доходов и следить за лимитом.");

    auto& dialog = dialogAfter<PatentDialog>("addPatentButton");
    type(dialog, "patentNameField", "Розничная торговля");
    type(dialog, "patentCostField", "36 ООО");
    click(dialog, "patentSave");
    EXPECT_EQ(dialog.findChild<QLabel*>("patentCostFieldError")->text(), "Введите сумму числом");
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents"), 0);

    // One day through the period picker: the first day equal to the last.
    type(dialog, "patentCostField", "36 000");
    QTest::mouseClick(dialog.findChild<QPushButton*>("patentPeriodButton"), Qt::LeftButton);
    settle();
    auto* picker = dialog.findChild<PeriodPickerDialog*>();
    ASSERT_NE(picker, nullptr);
    // The later bound of the period picker is fixed rather than tied to today.
    EXPECT_EQ(picker->findChild<QCalendarWidget*>("periodLast")->maximumDate(), QDate(2030, 1, 1));
    const QDate day(QDate::currentDate().year(), 6, 1);
    picker->findChild<QCalendarWidget*>("periodFirst")->setSelectedDate(day);
    picker->findChild<QCalendarWidget*>("periodLast")->setSelectedDate(day);
    click(*picker, "periodApply");
    const QString dayText = day.toString("dd.MM.yyyy");
    EXPECT_EQ(dialog.findChild<QLabel*>("patentPeriodLine")->text(), "Период: " + dayText + " — " + dayText);
    // A one-day period is refused in the dialog's own snack bar and the dialog stays open, so the
    // user can correct it.
    click(dialog, "patentSave");
    EXPECT_EQ(dialogMessage(dialog), "Период патента задан неверно");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents"), 0);

    // Sets the full calendar year directly instead of through the picker.
    dialog.setPeriod(localInstant(day.year(), 1, 1), localInstant(day.year(), 12, 31));
    type(dialog, "patentNumberField", "7701-24");
    click(dialog, "patentSave");
    EXPECT_EQ(page().findChild<PatentDialog*>(), nullptr);
    // The typed 36 000 is stored in minor units: 36 000 × 100 = 3 600 000.
    EXPECT_EQ(db().scalar("SELECT cost_minor FROM patents").integer(), 3600000);
    EXPECT_EQ(labelText("patentsCard", "patentName"), "Розничная торговля · 7701-24");
    // No income is recorded yet, so the used share of the limit is 0,0 %.
    EXPECT_EQ(labelText("patentsCard", "patentLimitText"),
              "Использовано 0,0 % лимита 60 000 000,00 ₽");
    taxes.window()->resize(1280, 1000);
    settle();
    saveScreenshot(*taxes.window(), "taxes-psn-1280");
}

// Each case pairs a typed amount with the expected error under the field and the expected snack
// bar message; an empty string means none shown.
TEST_F(TaxesViewTest, AContributionIsReadAsTypedAndAnUnreadableOrEmptyAmountIsRefused) {
    start();
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    openTaxes();
    auto& dialog = dialogAfter<ContributionDialog>("contributionButton");
    struct Case {
        const char* typed;
        const char* underField;
        const char* message;
    };
    // A trailing dot makes the amount unreadable and is reported under the field, while an empty
    // field is reported in the snack bar instead.
    for (const Case& c : {Case{"12 345,67.", "Введите сумму числом", ""}, Case{"", "", "Введите сумму взноса"}}) {
        type(dialog, "contributionAmountField", QString::fromUtf8(c.typed));
        click(dialog, "contributionRecord");
        auto* error = dialog.findChild<QLabel*>("contributionAmountFieldError");
        EXPECT_EQ(error->isVisible() ? error->text() : QString(), QString::fromUtf8(c.underField)) << c.typed;
        EXPECT_EQ(dialogMessage(dialog), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(count("SELECT COUNT(*) FROM tax_payments"), 0) << c.typed;
    }
    saveScreenshot(dialog, "contribution-dialog-refused");

    // The payment day is picked up to today and no later.
    QTest::mouseClick(dialog.findChild<QPushButton*>("dateChoiceButton"), Qt::LeftButton);
    settle();
    auto* picker = dialog.findChild<DatePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    // The calendar's maximum equals today's calendar date, so no future payment day can be picked.
    EXPECT_EQ(picker->findChild<QCalendarWidget*>("dateCalendar")->maximumDate(), calendarDate(AppClock().now()));
    const QDate firstOfMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    picker->findChild<QCalendarWidget*>("dateCalendar")->setSelectedDate(firstOfMonth);
    click(*picker, "dateApply");

    type(dialog, "contributionAmountField", "12 345,67");
    type(dialog, "contributionNoteField", "  фиксированный взнос за 1 квартал ");
    click(dialog, "contributionRecord");
    EXPECT_EQ(page().findChild<ContributionDialog*>(), nullptr);
    // 12 345,67 is stored as 1 234 567 minor units.
    EXPECT_EQ(db().scalar("SELECT amount_minor FROM tax_payments").integer(), 1234567);
    // Leading and trailing spaces of the note are dropped on save.
    EXPECT_EQ(db().scalar("SELECT note FROM tax_payments").text(), "фиксированный взнос за 1 квартал");
    // The picked day is stored as its local midnight in the database's timestamp format.
    EXPECT_EQ(db().scalar("SELECT paid_at FROM tax_payments").text(), Period::formatForSql(midnightOf(firstOfMonth)));
}

// Sales dated in 2025, a year with no seeded rate in force, make the USN card show a refusal while
// the income book and calendar still render.
TEST_F(TaxesViewTest, APeriodWithNoRateInForceShowsTheRefusalInTheCardsPlaceAndTheRestOfThePage) {
    start();
    // 45 days of one cash sale of 10,00 ₽ each, back from a day of 2025, before the seeded rates.
    const std::int64_t admin = db().scalar("SELECT id FROM employees WHERE role = 'admin'").integer();
    // Day 0 is 1 June and day 44 is 15 July, each at noon.
    for (int day = 0; day < 45; ++day) {
        db().execute(
            "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, cash_minor, "
            "cashless_minor, employee_id, created_at) VALUES (1000, 600, 'cash', 1000, 1000, 0, ?, ?)",
            {admin, Period::formatForSql(localInstant(2025, 6, 1 + day, 12))});
    }
    tax().saveProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    TaxesView& taxes = openTaxes();
    // The view model's period is set directly to cover June and July 2025.
    app().registry().get<TaxesViewModel>().setPeriod(localInstant(2025, 6, 1), localInstant(2025, 7, 31));
    waitForReads();
    EXPECT_EQ(labelText("usnCard", "cardRefusal"),
              "Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
    EXPECT_EQ(taxes.findChild<QWidget*>("incomeCard")->findChildren<QWidget*>("incomeDay").size(), 31);
    // The last sale, 1 June plus 44 days, falls on 15 July.
    EXPECT_EQ(labelText("incomeCard", "incomeDate"), "15.07.2025");
    // 45 sales of 1000 minor units give 45 000, shown as 450,00 ₽.
    EXPECT_EQ(labelText("incomeCard", "incomeTotal"), "450,00 ₽");
    EXPECT_NE(taxes.findChild<QWidget*>("calendarCard"), nullptr);
    // A narrow 420-pixel window captures how the refusal and the remaining cards lay out on a
    // small screen.
    taxes.window()->resize(420, 1000);
    settle();
    saveScreenshot(*taxes.window(), "taxes-refused-420");
}

}  // namespace
}  // namespace kavro::test
