/*
 * Tests the shell's navigation, first as pure data and then in the running app.
 * ShellDestination::forEmployee turns an employee's role, rights and the customers module switch
 * into an ordered list of pages, each with a title and an icon. ShellTest logs in through the app,
 * with cashiers whose stored rights it writes straight into the database, and checks DesktopShell.
 * It covers which pages and which layout the shell shows for a given width, where the default PIN
 * notice stands, keyboard focus in the drawer, and tooltips and their colours. It also checks that
 * the chosen page is kept by identity as pages appear or vanish, that on-screen messages clear,
 * and that logout returns to the login view.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "core/errors/format_exception.h"
#include "core/money/money.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/employee.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "support/qt/session_login.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/elided_label.h"
#include "ui/core/widgets/messages.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/features/shell/shell_destination.h"
#include "ui/kavro_app.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using Page = ShellDestination::Page;

// Keeps the pages' order, so comparing the lists checks the order as well as the titles.
QStringList titlesOf(const std::vector<ShellDestination>& pages) {
    QStringList titles;
    for (const ShellDestination& page : pages) titles << page.title;
    return titles;
}

// Id 1 and the name are fixed; only the role and the rights vary between cases.
Employee employeeWith(std::string role, std::set<std::string> permissions) {
    return Employee(Employee::Fields{1, "Сотрудник", std::move(role), std::move(permissions)});
}

TEST(ShellDestinationTest, PagesFollowRoleAndRightsInTheFixedOrder) {
    struct Case {
        const char* name;
        Employee employee;
        bool customers;
        QStringList titles;
    };
    const QStringList adminPages{"Сводка", "Касса",  "Товары", "Склад",      "Остатки",  "Поставщики",
                                 "Деньги", "Отчёты", "Налоги", "Сотрудники", "Настройки"};
    QStringList adminWithCustomers = adminPages;
    // Index 6 is just after "Поставщики" (0 is "Сводка", 5 is "Поставщики"), so with the module on
    // "Покупатели" comes before "Деньги".
    adminWithCustomers.insert(6, "Покупатели");
    // An administrator gets every page whatever rights are stored. A cashier gets only the pages
    // its rights open. The customers right opens nothing while the module is off.
    const Case cases[] = {
        {"administrator, stored rights ignored", employeeWith("admin", {"sell"}), false, adminPages},
        {"administrator with customers on", employeeWith("admin", {}), true, adminWithCustomers},
        {"cashier with sell only", employeeWith("cashier", {"sell"}), true, {"Касса"}},
        {"sell and view_reports",
         employeeWith("cashier", {"sell", "view_reports"}),
         false,
         {"Сводка", "Касса", "Остатки", "Отчёты"}},
        {"labels alone open the products", employeeWith("cashier", {"print_labels"}), false, {"Товары"}},
        {"customers right while the module is off", employeeWith("cashier", {"manage_customers"}), false, {}},
        {"customers right with the module on", employeeWith("cashier", {"manage_customers"}), true, {"Покупатели"}},
        {"no rights at all", employeeWith("cashier", {}), true, {}},
    };
    // The case name is streamed into the failure message, so a failed case can be told from the
    // others.
    for (const Case& c : cases) {
        EXPECT_EQ(titlesOf(ShellDestination::forEmployee(c.employee, c.customers)), c.titles) << c.name;
    }
}

// One right at a time, with the customers module on. Some rights open several pages (view_reports
// opens three), two rights share "Деньги", and five rights open no page at all.
TEST(ShellDestinationTest, EachRightAloneOpensItsPages) {
    const std::pair<const char*, QStringList> cases[] = {
        {"sell", {"Касса"}},
        {"view_reports", {"Сводка", "Остатки", "Отчёты"}},
        {"edit_products", {"Товары"}},
        {"print_labels", {"Товары"}},
        {"stock_documents", {"Склад", "Остатки"}},
        {"manage_suppliers", {"Поставщики"}},
        {"manage_customers", {"Покупатели"}},
        {"manage_expenses", {"Деньги"}},
        {"view_profit", {"Деньги"}},
        {"view_taxes", {"Налоги"}},
        {"manage_employees", {"Сотрудники"}},
        {"manage_settings", {"Настройки"}},
        {"returns", {}},
        {"cash", {}},
        {"view_costs", {}},
        {"send_reports", {}},
        {"give_discount", {}},
    };
    for (const auto& [right, titles] : cases) {
        EXPECT_EQ(titlesOf(ShellDestination::forEmployee(employeeWith("cashier", {right}), true)), titles) << right;
    }
}

TEST(ShellDestinationTest, EveryPageHasItsIdentityAndIcon) {
    using Icon = AppIcons::Kind;
    struct Expected {
        Page page;
        const char* title;
        Icon icon;
    };
    // The expected list is in navigation order, which is also the order forEmployee must return.
    const Expected expected[] = {
        {Page::dashboard, "Сводка", Icon::dashboard},  {Page::pos, "Касса", Icon::pointOfSale},
        {Page::products, "Товары", Icon::box},         {Page::documents, "Склад", Icon::document},
        {Page::stock, "Остатки", Icon::shelf},         {Page::suppliers, "Поставщики", Icon::lorry},
        {Page::customers, "Покупатели", Icon::people}, {Page::finance, "Деньги", Icon::savings},
        {Page::reports, "Отчёты", Icon::receipt},      {Page::taxes, "Налоги", Icon::barChart},
        {Page::employees, "Сотрудники", Icon::badge},  {Page::settings, "Настройки", Icon::gear},
    };
    const std::vector<ShellDestination> pages = ShellDestination::forEmployee(employeeWith("admin", {}), true);
    // Checked first and fatally, so the loop below never indexes past the end of expected.
    ASSERT_EQ(pages.size(), std::size(expected));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].page, expected[i].page) << i;
        EXPECT_EQ(pages[i].title, QString(expected[i].title)) << i;
        EXPECT_EQ(pages[i].icon, expected[i].icon) << expected[i].title;
    }
}

class ShellTest : public UiTest {
protected:
    // A cashier made through the repository, with the stored rights replaced afterwards
    // (a blank list reads as "sell", so "none" is how no rights at all are stored).
    void addCashier(const std::string& pin, const std::string& storedPermissions) {
        const Employee cashier = repository().employees().saveEmployee(std::nullopt, "Ирина", {"sell"}, pin, "cashier");
        // The parameters bind in order, first the permissions text and then the id. The id is
        // widened to long long for the query.
        repository().database().db().execute("UPDATE employees SET permissions = ? WHERE id = ?",
                                             {storedPermissions, static_cast<long long>(cashier.id())});
    }

    // home() is the shell only after a login, so this throws while the login view is shown.
    DesktopShell& shell() {
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        return *shell;
    }

    // isVisibleTo counts a button only if it would show once the shell is shown, so nav buttons of
    // hidden navigation are left out. The admin test relies on this to count exactly one button
    // per page.
    QStringList navigationNames() {
        QStringList names;
        for (QToolButton* button : shell().findChildren<QToolButton*>()) {
            if (button->objectName().startsWith("nav_") && button->isVisibleTo(&shell())) names << button->text();
        }
        return names;
    }

    // Only the width varies and the height stays 800; settle lets the shell switch layout before
    // the checks.
    void resizeWindow(int width) {
        app().resize(width, 800);
        settle();
    }
};

// The customers module is off here, so the administrator has the eleven pages without
// "Покупатели".
TEST_F(ShellTest, AdministratorStartsOnTheDashboardWithEveryPage) {
    start();
    loginWithPin(defaultPin);

    EXPECT_EQ(shell().pages().size(), 11u);
    EXPECT_EQ(shell().selectedPage(), Page::dashboard);
    EXPECT_NE(shell().findChild<QWidget*>("dashboardPage"), nullptr);
    EXPECT_EQ(navigationNames().size(), 11);
}

TEST_F(ShellTest, CashierWithSellOnlySeesThePointOfSale) {
    start();
    addCashier("2580", "sell");
    loginWithPin("2580");

    EXPECT_EQ(navigationNames(), QStringList{"Касса"});
    // The shell starts on the employee's first page, which for this cashier is the point of sale.
    EXPECT_EQ(shell().selectedPage(), Page::pos);
    EXPECT_NE(shell().findChild<QWidget*>("posPage"), nullptr);
}

// With "none" stored the employee has no pages. The shell shows only the message, has no logout
// button, and has no chosen page.
TEST_F(ShellTest, EmployeeWithoutRightsSeesOnlyTheMessage) {
    start();
    addCashier("3690", "none");
    loginWithPin("3690");

    auto* message = shell().findChild<QLabel*>("noRightsMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Для сотрудника не назначены права");
    EXPECT_EQ(shell().findChild<QToolButton*>("logoutButton"), nullptr);
    EXPECT_TRUE(navigationNames().isEmpty());
    EXPECT_FALSE(shell().selectedPage().has_value());
}

TEST_F(ShellTest, LayoutFollowsTheWidth) {
    start();
    loginWithPin(defaultPin);
    struct Case {
        int width;
        DesktopShell::Layout layout;
        const char* navigation;
    };
    // The cases sit on both sides of each border: below 760 the drawer and its top bar, 760 to
    // 1239 the narrow rail, and 1240 and up the extended rail.
    const Case cases[] = {
        {759, DesktopShell::Layout::drawer, "shellTopBar"},
        {760, DesktopShell::Layout::narrowRail, "narrowRail"},
        {1239, DesktopShell::Layout::narrowRail, "narrowRail"},
        {1240, DesktopShell::Layout::extendedRail, "extendedRail"},
    };
    for (const Case& c : cases) {
        resizeWindow(c.width);
        EXPECT_EQ(shell().currentLayout(), c.layout) << c.width;
        EXPECT_NE(shell().findChild<QWidget*>(c.navigation), nullptr) << c.width;
        // Each layout has exactly one logout button, so none is left over from the previous
        // layout.
        EXPECT_EQ(shell().findChildren<QToolButton*>("logoutButton").size(), 1) << c.width;
    }
}

// The default PIN's line stands in the narrow layout's top bar, which has room to spare, and above
// the page otherwise. The page it leaves or takes room from settles at every step: the dashboard's
// cards, sized by their width, once fitted its page for a scroll bar and for none in turn until
// the stack ran out, as the line came back above it on the way from 640×480 to 784×752.
TEST_F(ShellTest, TheDefaultPinsLineStandsInTheTopBarOfANarrowWindowAndAboveThePageOtherwise) {
    start();
    // A good running out, listed on the dashboard under its long name.
    ProductInput input;
    input.name = "<b>Жирный</b><img src=\"file:///dev/zero\">";
    input.category = input.name;
    input.price = Money::fromMinor(10000);
    input.openingStock = 1;
    input.minStock = 5;
    repository().products().saveProduct(input);
    start();
    // The shell is made at a widget's first size, 640×480, and then takes the window's.
    app().resize(784, 752);
    settle();
    loginWithPin(defaultPin);
    // Walks up from the notice through its parent widgets and reports whether any of them is the
    // top bar.
    const auto inTopBar = [&] {
        const QWidget* line = shell().findChild<QWidget*>("defaultPinNotice");
        for (const QWidget* up = line; up != nullptr; up = up->parentWidget()) {
            if (up->objectName() == "shellTopBar") return true;
        }
        return false;
    };
    struct Case {
        QSize window;
        bool inBar;
    };
    // The place changes back and forth so that each move is checked in both directions, ending at
    // 640×480 as it began. Width alone does not decide it: 700×800 is in the bar, 600×800 is not.
    const Case cases[] = {{{640, 480}, true},  {{784, 752}, false},  {{700, 800}, true},
                          {{600, 800}, false}, {{1366, 720}, false}, {{640, 480}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width());
        app().resize(c.window);
        settle();
        ASSERT_NE(shell().findChild<QWidget*>("dashboardPage"), nullptr);
        auto* line = shell().findChild<QWidget*>("defaultPinNotice");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(inTopBar(), c.inBar);
        // The shop notice is shown exactly when the PIN line is above the page rather than in the
        // bar.
        EXPECT_EQ(shell().findChild<QWidget*>("shopNotice")->isVisible(), !c.inBar);
        // In either place the change-PIN button must be shown whole.
        EXPECT_TRUE(showsWhole(*line->findChild<QPushButton*>("changePinButton")));
    }
}

TEST_F(ShellTest, NarrowRailLogoutNamesTheEmployee) {
    start();
    loginWithPin(defaultPin);
    resizeWindow(900);
    auto* logout = shell().findChild<QToolButton*>("logoutButton");
    ASSERT_NE(logout, nullptr);
    // shownToolTip reads the tooltip as it would be displayed; at 900 pixels the narrow rail's
    // tooltip names the administrator.
    EXPECT_EQ(shownToolTip(logout->toolTip()), "Выйти (Администратор)");
}

TEST_F(ShellTest, EachLayoutNamesTheEmployeeAndMarksTheChosenPage) {
    start();
    addCashier("2580", "sell,view_reports");
    loginWithPin("2580");
    shell().findChild<QToolButton*>("nav_stock")->click();
    settle();
    struct Case {
        int width;
        const char* logoutTooltip;
    };
    // Only the narrow rail's logout tooltip carries the employee's name; the drawer at 700 and the
    // extended rail at 1300 show plain "Выйти".
    const Case cases[] = {{700, "Выйти"}, {900, "Выйти (Ирина)"}, {1300, "Выйти"}};
    for (const Case& c : cases) {
        resizeWindow(c.width);
        auto* logout = shell().findChild<QToolButton*>("logoutButton");
        ASSERT_NE(logout, nullptr) << c.width;
        EXPECT_EQ(shownToolTip(logout->toolTip()), c.logoutTooltip) << c.width;
        QStringList checked;
        for (QToolButton* button : shell().findChildren<QToolButton*>()) {
            if (button->objectName().startsWith("nav_") && button->isChecked()) checked << button->objectName();
        }
        // Each relayout keeps the chosen page, and exactly one nav button is checked.
        EXPECT_EQ(checked, QStringList{"nav_stock"}) << c.width;
        EXPECT_NE(shell().findChild<QWidget*>("stockPage"), nullptr) << c.width;
        saveScreenshot(app(), QString("shell-%1-stock-chosen").arg(c.width));
    }

    // The wide rail's tile: the name and the role title of a cashier.
    EXPECT_EQ(shell().findChild<ElidedLabel*>("employeeName")->text(), "Ирина");
    // The role "cashier" is shown by its title "Кассир".
    EXPECT_EQ(shell().findChild<QLabel*>("employeeRole")->text(), "Кассир");
    // The drawer's heading is the employee's name.
    resizeWindow(700);
    EXPECT_EQ(shell().findChild<QLabel*>("drawerHeading")->text(), "Ирина");
}

TEST_F(ShellTest, DrawerChoiceSelectsThePageAndClosesTheDrawer) {
    start();
    loginWithPin(defaultPin);
    resizeWindow(700);
    shell().findChild<QToolButton*>("drawerButton")->click();
    QWidget* drawer = shell().findChild<QWidget*>("shellDrawer");
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isVisible());

    drawer->findChild<QToolButton*>("nav_settings")->click();
    settle();

    EXPECT_EQ(shell().selectedPage(), Page::settings);
    EXPECT_NE(shell().findChild<QWidget*>("settingsPage"), nullptr);
    // Choosing a page removes the previous page's widget.
    EXPECT_EQ(shell().findChild<QWidget*>("dashboardPage"), nullptr);
    // The drawer is looked up again rather than reused, because the test does not keep the first
    // pointer across the page change.
    QWidget* newDrawer = shell().findChild<QWidget*>("shellDrawer");
    ASSERT_NE(newDrawer, nullptr);
    EXPECT_FALSE(newDrawer->isVisible());
    // Opened again only for the screenshot.
    shell().findChild<QToolButton*>("drawerButton")->click();
    saveScreenshot(app(), "drawer-settings-chosen");
}

TEST_F(ShellTest, EnterOnAFocusedNavigationItemChoosesItsPage) {
    start();
    loginWithPin(defaultPin);
    auto* stock = shell().findChild<QToolButton*>("nav_stock");
    stock->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stock, Qt::Key_Return);
    settle();
    EXPECT_EQ(shell().selectedPage(), Page::stock);
    EXPECT_NE(shell().findChild<QWidget*>("stockPage"), nullptr);
}

// Checks one chosen item and one that is not chosen. Focus must add at least twice the item's
// width in ring-colour pixels, compared with the same item's own unfocused grab.
TEST_F(ShellTest, FocusedNavigationItemWearsTheRingChosenOrNot) {
    start();
    loginWithPin(defaultPin);
    resizeWindow(1300);
    for (const char* name : {"nav_dashboard", "nav_stock"}) {
        auto* item = shell().findChild<QToolButton*>(name);
        const int unfocused = pixelsOfColour(item->grab().toImage(), AppTheme::focusRing());
        item->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(item->hasFocus()) << name;
        EXPECT_GE(pixelsOfColour(item->grab().toImage(), AppTheme::focusRing()) - unfocused, 2 * item->width()) << name;
    }
    saveScreenshot(*shell().findChild<QWidget*>("extendedRail"), "extended-rail-stock-focused");
}

TEST_F(ShellTest, OpenDrawerHoldsTheFocusAndClosesOnEsc) {
    start();
    loginWithPin(defaultPin);
    resizeWindow(700);
    auto* menu = shell().findChild<QToolButton*>("drawerButton");
    auto* logout = shell().findChild<QToolButton*>("logoutButton");
    menu->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menu, Qt::Key_Return);
    QWidget* drawer = shell().findChild<QWidget*>("shellDrawer");
    ASSERT_TRUE(drawer->isVisible());
    // The focus starts on the chosen page and stays in the drawer however far Tab goes.
    EXPECT_EQ(QApplication::focusWidget(), drawer->findChild<QToolButton*>("nav_dashboard"));
    // Twice as many key presses as there are pages. Every third press (i = 2, 5, 8 …) goes
    // backwards, so the focus wraps both ways at the drawer's ends.
    for (int i = 0; i < 2 * static_cast<int>(shell().pages().size()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        ASSERT_TRUE(drawer->isAncestorOf(QApplication::focusWidget())) << i;
    }
    // Behind the scrim nothing takes a click or a key.
    EXPECT_FALSE(logout->isEnabled());
    EXPECT_FALSE(shell().findChild<QWidget*>("dashboardPage")->isEnabled());
    saveScreenshot(app(), "drawer-open-700");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(drawer->isVisible());
    EXPECT_TRUE(logout->isEnabled());
    EXPECT_TRUE(shell().findChild<QWidget*>("dashboardPage")->isEnabled());
    // Esc closes the drawer, hands the focus back to the menu button, and leaves the chosen page
    // as it was.
    EXPECT_EQ(QApplication::focusWidget(), menu);
    EXPECT_EQ(shell().selectedPage(), Page::dashboard);

    // Widening the window with the drawer open leaves a working page behind.
    menu->click();
    ASSERT_TRUE(drawer->isVisible());
    // 900 pixels is the narrow-rail layout, which has no drawer, so leaving the drawer layout must
    // enable the widgets again.
    resizeWindow(900);
    EXPECT_TRUE(shell().findChild<QWidget*>("dashboardPage")->isEnabled());
    EXPECT_TRUE(shell().findChild<QToolButton*>("logoutButton")->isEnabled());
}

TEST_F(ShellTest, TooltipIsDrawnInTheThemesColours) {
    start();
    loginWithPin(defaultPin);
    resizeWindow(900);
    auto* logout = shell().findChild<QToolButton*>("logoutButton");
    // The tooltip is shown by hand at the button's centre, and the test then looks for Qt's
    // tooltip label among the top-level widgets.
    QToolTip::showText(logout->mapToGlobal(logout->rect().center()), logout->toolTip(), logout);
    settle();
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    const QImage image = tip->grab().toImage();
    // Mostly the dark background, with the light text on it.
    EXPECT_GT(pixelsOfColour(image, AppTheme::inverseSurface()), image.width() * image.height() / 2);
    EXPECT_GT(pixelsOfColour(image, AppTheme::onInverseSurface()), 0);
    saveScreenshot(*tip, "tooltip-logout");
    QToolTip::hideText();
}

// The shell keeps the chosen page by what it is, not by its index. Inserting "Покупатели" before
// "Налоги" keeps "Налоги" chosen and its widget the same object.
TEST_F(ShellTest, ChosenPageIsKeptByIdentityWhenAnotherPageAppearsOrItVanishes) {
    start();
    loginWithPin(defaultPin);
    shell().findChild<QToolButton*>("nav_taxes")->click();
    settle();
    ASSERT_EQ(shell().selectedPage(), Page::taxes);
    QWidget* taxesPage = shell().findChild<QWidget*>("taxesPage");

    // Switching the customers module on inserts a page before the chosen one.
    repository().settings().saveSettings({{"customers_enabled", "1"}});
    // Saving the settings alone does not rebuild the shell; logging in again notifies the session
    // and does.
    loginAndWait(session(), defaultPin);  // any notification of the session rebuilds the shell
    settle();
    EXPECT_EQ(shell().pages().size(), 12u);
    EXPECT_EQ(shell().selectedPage(), Page::taxes);
    EXPECT_EQ(shell().findChild<QWidget*>("taxesPage"), taxesPage);

    // The chosen page vanishing falls back to the first page.
    shell().findChild<QToolButton*>("nav_customers")->click();
    settle();
    repository().settings().saveSettings({{"customers_enabled", "0"}});
    loginAndWait(session(), defaultPin);
    settle();
    // When the chosen "Покупатели" page is removed, the shell falls back to the first page, the
    // dashboard.
    EXPECT_EQ(shell().selectedPage(), Page::dashboard);
    EXPECT_NE(shell().findChild<QWidget*>("dashboardPage"), nullptr);
}

// The customers switch is on the settings page, which stays in front while the navigation
// offers "Покупатели" or takes it away at once, in every layout.
TEST_F(ShellTest, TheNavigationFollowsTheCustomersSwitchAtOnce) {
    // Sets the screen to a 1366×768 laptop's size for the whole test.
    const ScopedScreenSize laptop(QSize(1366, 768));
    start();
    // An 80-letter name in the user block, under the one page more.
    repository().database().db().execute(
        "UPDATE employees SET name = ? WHERE role = 'admin'",
        {std::string("Администратор магазина «Эфиопия Иргачефф» на Садовой улице, смена утренняя, касса один")});
    loginWithPin(defaultPin);
    const struct {
        QSize window;
        DesktopShell::Layout layout;
    } cases[] = {
        {{1366, 768}, DesktopShell::Layout::extendedRail},
        {{900, 768}, DesktopShell::Layout::narrowRail},
        {{700, 800}, DesktopShell::Layout::drawer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        app().resize(c.window);
        // The settings page is chosen again after each resize, before the switch is looked up.
        shell().select(Page::settings);
        settle();
        ASSERT_EQ(shell().currentLayout(), c.layout);
        QWidget* settingsPage = shell().findChild<QWidget*>("settingsPage");
        auto* customers = shell().findChild<QCheckBox*>("customersSwitch");
        ASSERT_NE(customers, nullptr);

        // Each layout turns the switch on and then off, so it ends off for the next layout.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on);
            customers->click();
            settle();
            EXPECT_EQ(customers->isChecked(), on);
            EXPECT_EQ(titlesOf(shell().pages()).contains("Покупатели"), on);
            EXPECT_EQ(shell().findChild<QToolButton*>("nav_customers") != nullptr, on);
            EXPECT_EQ(shell().selectedPage(), Page::settings);
            // Comparing the pointers shows the settings page is kept, not rebuilt, when the
            // navigation changes.
            EXPECT_EQ(shell().findChild<QWidget*>("settingsPage"), settingsPage) << "the page is not made anew";
            if (on) {
                auto* scroll = shell().findChild<QScrollArea*>("settingsScroll");
                // Scrolls the switch into view for the screenshot. In the drawer layout the drawer
                // is opened for the screenshot and closed with Esc before the switch is clicked
                // again.
                scroll->ensureWidgetVisible(customers);
                if (c.layout == DesktopShell::Layout::drawer) {
                    shell().findChild<QToolButton*>("drawerButton")->click();
                    settle();
                }
                saveScreenshot(app(), QStringLiteral("customers-switch-%1").arg(c.window.width()));
                if (c.layout == DesktopShell::Layout::drawer) {
                    QTest::keyClick(shell().findChild<QWidget*>("shellDrawer"), Qt::Key_Escape);
                    settle();
                }
            }
        }
    }

    // Switched off while "Покупатели" is shown, the first page takes its place.
    session().setCustomersEnabled(true);
    settle();
    shell().select(Page::customers);
    settle();
    ASSERT_NE(shell().findChild<QWidget*>("customersPage"), nullptr);
    session().setCustomersEnabled(false);
    settle();
    EXPECT_EQ(shell().selectedPage(), Page::dashboard);
    EXPECT_NE(shell().findChild<QWidget*>("dashboardPage"), nullptr);
    EXPECT_EQ(shell().findChild<QWidget*>("customersPage"), nullptr);
}

// With customers on, the twelve pages and the employee fit the rail of the window a 1366×768
// laptop opens with: the rows tighten rather than scroll, and only a window lower than even the
// tight rows scrolls them.
TEST_F(ShellTest, EveryPageOfTheRailIsWholeOnALaptopWithCustomersOn) {
    // The rows must shrink to fit instead of scrolling, yet no button may be shorter than its
    // minimum size hint.
    const ScopedScreenSize laptop(QSize(1366, 768));
    start();
    repository().settings().saveSettings({{"customers_enabled", "1"}});
    repository().database().db().execute(
        "UPDATE employees SET name = ? WHERE role = 'admin'",
        {std::string("Администратор магазина «Эфиопия Иргачефф» на Садовой улице, смена утренняя, касса один")});
    loginWithPin(defaultPin);
    shell().select(Page::settings);
    settle();
    ASSERT_EQ(shell().pages().size(), 12u);
    // The size the app opens with on this screen, used for the extended rail. The second case
    // keeps its height at a width of 900, which gives the narrow rail.
    const QSize opened = app().size();

    const struct {
        QSize window;
        const char* rail;
    } cases[] = {{opened, "extendedRail"}, {{900, opened.height()}, "narrowRail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rail);
        app().resize(c.window);
        settle();
        QWidget* rail = shell().findChild<QWidget*>(c.rail);
        ASSERT_NE(rail, nullptr);
        auto* scroll = rail->findChild<QScrollArea*>("railScroll");
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        const QRect shown = scroll->viewport()->rect();
        int pages = 0;
        for (QToolButton* button : rail->findChildren<QToolButton*>()) {
            if (!button->objectName().startsWith("nav_")) continue;
            ++pages;
            // Maps the button's corner into the viewport, so the check is that the whole button
            // lies in the visible area.
            const QRect at(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(shown.contains(at)) << button->objectName().toStdString();
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << button->objectName().toStdString();
        }
        EXPECT_EQ(pages, 12);
        EXPECT_TRUE(shell().findChild<QToolButton*>("nav_settings")->isChecked());
        auto* logout = rail->findChild<QToolButton*>("logoutButton");
        // The logout button must also lie wholly inside the rail, below the twelve pages.
        EXPECT_TRUE(rail->rect().contains(QRect(logout->mapTo(rail, QPoint(0, 0)), logout->size())));
        saveScreenshot(app(), QStringLiteral("rail-customers-on-%1").arg(c.rail));
    }

    // Too low for even the tight rows, the pages scroll; the chosen one can be scrolled to.
    app().resize(opened.width(), 420);
    settle();
    auto* scroll = shell().findChild<QScrollArea*>("railScroll");
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    saveScreenshot(app(), QStringLiteral("rail-customers-on-low"));
}

TEST_F(ShellTest, MessageOnScreenGoesWithAPageChangeAndWithLogout) {
    start();
    loginWithPin(defaultPin);

    // The message is shown on the shell, and snackBarText reads it from there.
    showError(&shell(), FormatException("Корзина пуста"));
    ASSERT_EQ(snackBarText(), "Корзина пуста");
    // Laying the shell out anew keeps the page, and so the message.
    resizeWindow(900);
    EXPECT_EQ(snackBarText(), "Корзина пуста");
    shell().findChild<QToolButton*>("nav_stock")->click();
    settle();
    // Choosing another page clears the message, unlike the relayout above.
    EXPECT_EQ(snackBarText(), "");

    showSuccess(&shell(), "Смена открыта");
    ASSERT_EQ(snackBarText(), "Смена открыта");
    shell().findChild<QToolButton*>("logoutButton")->click();
    settle();
    ASSERT_EQ(home()->objectName(), "loginView");
    // Logout clears the message along with the shell.
    EXPECT_EQ(snackBarText(), "");
}

TEST_F(ShellTest, LogoutReturnsToLoginAndTheNextLoginStartsAfresh) {
    start();
    loginWithPin(defaultPin);
    shell().findChild<QToolButton*>("nav_reports")->click();
    settle();

    shell().findChild<QToolButton*>("logoutButton")->click();
    settle();

    // After logout the session holds no employee, the shell is destroyed, and the PIN field has
    // the focus.
    EXPECT_FALSE(session().employee().has_value());
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(app().findChild<DesktopShell*>(), nullptr);
    auto* field = app().findChild<QLineEdit*>("pinField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());

    loginWithPin(defaultPin);
    // Reports was chosen before logout, yet the next login starts on the dashboard, because the
    // new shell keeps nothing from the old one.
    EXPECT_EQ(shell().selectedPage(), Page::dashboard);
}

}  // namespace
}  // namespace kavro::test
