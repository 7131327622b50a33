/*
 * Checks the dashboard's metric cards, best-seller list and running-out list against figures from
 * a ReportShop, and checks when those figures reload. Helpers flatten cards to "label = value" and
 * rows to "title | subtitle | value", with no-break spaces turned into plain blanks, so each
 * expectation is a single list of strings. Most tests seed the shop after a first start() and call
 * start() again so the loaded figures include it, then log in. Later tests write through the view
 * models and watch ReportsViewModel's loading state and changed signal. A last test builds a
 * DashboardView of its own to check how its columns and lists follow the width.
 */
#include "ui/features/dashboard/dashboard_view.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/time/app_clock.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/partners/customer_payment_kind.h"
#include "domain/partners/supplier_payment_kind.h"
#include "domain/reports/shift_report.h"
#include "domain/stock/product_input.h"
#include "report_shop.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/metric_card.h"
#include "ui/core/widgets/metric_grid.h"
#include "ui/kavro_app.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Texts with their no-break spaces written as plain blanks, to keep the expectations readable.
QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }

// Label -> value of the cards the dashboard shows, in their order.
QStringList cardsOf(QWidget& page) {
    // Reads the cards in MetricGrid's order, so the expected lists also check the order of the
    // cards.
    QStringList cards;
    for (MetricCard* card : page.findChild<MetricGrid*>("metricGrid")->cards()) {
        cards << plain(card->label() + " = " + card->value());
    }
    return cards;
}

// Collects every ListRow under the named card in findChildren order; the card must exist, since it
// is dereferenced without a check.
QStringList rowsOf(QWidget& page, const char* card) {
    QStringList rows;
    for (ListRow* row : page.findChild<QWidget*>(card)->findChildren<ListRow*>()) {
        rows << plain(row->title() + " | " + row->subtitle() + " | " + row->value());
    }
    return rows;
}

// Empty when the card has no emptyText label, so a card that lists rows compares as having no
// text.
QString emptyTextOf(QWidget& page, const char* card) {
    auto* empty = page.findChild<QWidget*>(card)->findChild<QLabel*>("emptyText");
    return empty != nullptr ? empty->text() : QString();
}

class DashboardViewTest : public UiTest {
protected:
    // Throws instead of returning null, so a test whose login did not reach the dashboard stops at
    // the first use rather than dereferencing null.
    QWidget& dashboard() {
        auto* page = window_->findChild<DashboardView*>();
        if (page == nullptr) throw std::logic_error("the dashboard is not shown");
        return *page;
    }
};

TEST_F(DashboardViewTest, HandBuiltMonthGivesNetRevenueProfitAverageAndStockValue) {
    start();
    ReportShop shop(repository());
    start();  // the figures are those start-up loaded
    loginWithPin(defaultPin);

    QWidget& page = dashboard();
    EXPECT_EQ(cardsOf(page),
              (QStringList{"Выручка = 750,00 ₽", "Прибыль = 360,00 ₽",
                           "Средний чек = 316,67 ₽", "Стоимость склада = 880,00 ₽"}));
    // The returned sale is no best seller; quantities are whole numbers with the product's unit.
    EXPECT_EQ(rowsOf(page, "bestSellersCard"), (QStringList{"Кофе молотый | 3 шт | 600,00 ₽",
                                                            "Чай чёрный | 1 шт | 150,00 ₽"}));
    EXPECT_EQ(rowsOf(page, "runningOutCard"), (QStringList{"Чай чёрный | Минимум: 5 шт | 2 шт"}));
    EXPECT_EQ(page.findChild<QLabel*>("lowStockCount")->text(), "1");
}

TEST_F(DashboardViewTest, ACheeseSoldByWeightReadsInKilograms) {
    start();
    ReportShop shop(repository());
    ProductInput input;
    input.name = "Сыр Российский весовой";
    input.unit = "кг";
    input.price = Money::fromMinor(80000);
    input.cost = Money::fromMinor(50000);
    input.openingStock = 1;
    input.minStock = 1;
    const std::int64_t cheese = repository().products().saveProduct(input).id();
    // 0.45 kg at 800,00 ₽ gives the 360,00 ₽ row, and leaves 1 - 0.45 = 0.55 kg, which is under
    // the 1 kg minimum, so the cheese also runs out.
    shop.sell(repository(), {{cheese, 0.45}}, true);
    start();
    loginWithPin(defaultPin);

    QWidget& page = dashboard();
    EXPECT_EQ(rowsOf(page, "bestSellersCard"),
              (QStringList{"Кофе молотый | 3 шт | 600,00 ₽",
                           "Сыр Российский весовой | 0,45 кг | 360,00 ₽",
                           "Чай чёрный | 1 шт | 150,00 ₽"}));
    EXPECT_EQ(rowsOf(page, "runningOutCard"),
              (QStringList{"Сыр Российский весовой | Минимум: 1 кг | 0,55 кг", "Чай чёрный | Минимум: 5 шт | 2 шт"}));
    window_->resize(700, 800);
    settle();
    saveScreenshot(*window_, "dashboard-units-700");
}

TEST_F(DashboardViewTest, WithoutTheRightToSeeCostsProfitAndStockValueAreNotThere) {
    start();
    ReportShop shop(repository());
    // A second employee with PIN 4821 who holds only the sell and view_reports rights; the second
    // start lets that PIN be used.
    repository().employees().saveEmployee(std::nullopt, "Ольга", {"sell", "view_reports"}, "4821", "cashier");
    start();
    loginWithPin("4821");

    QWidget& page = dashboard();
    EXPECT_EQ(cardsOf(page), (QStringList{"Выручка = 750,00 ₽", "Средний чек = 316,67 ₽"}));
    // Hidden, not greyed: nothing anywhere on the page names them.
    for (QLabel* label : page.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains("Прибыль") || label->text().contains("склада"))
            << label->text().toStdString();
    }
}

TEST_F(DashboardViewTest, FreshDatabaseShowsZerosAndBothEmptyTexts) {
    start();
    loginWithPin(defaultPin);
    QWidget& page = dashboard();
    EXPECT_EQ(cardsOf(page),
              (QStringList{"Выручка = 0,00 ₽", "Прибыль = 0,00 ₽", "Средний чек = 0,00 ₽",
                           "Стоимость склада = 0,00 ₽"}));
    EXPECT_EQ(emptyTextOf(page, "bestSellersCard"),
              "Продаж за период пока нет.\nОткройте смену в кассе, и первая продажа появится здесь.");
    EXPECT_EQ(emptyTextOf(page, "runningOutCard"), "Остатки в норме");
    // With nothing low, the count label does not exist at all, rather than showing zero.
    EXPECT_EQ(page.findChild<QLabel*>("lowStockCount"), nullptr);
}

TEST_F(DashboardViewTest, ASaleShowsOnlyAfterTheRefreshButton) {
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    // The sale is written straight to the repository while the dashboard is open.
    shop.sell(repository(), {{shop.teaId, 1}}, true);
    settle();
    // Sales made elsewhere do not reload the figures.
    EXPECT_EQ(cardsOf(dashboard()).first(), "Выручка = 750,00 ₽");

    auto* refresh = dashboard().findChild<QToolButton*>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(shownToolTip(refresh->toolTip()), "Обновить");
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The old figures stay while the new ones are read, marked as loading.
    EXPECT_TRUE(dashboard().findChild<QLabel*>("dashboardLoading")->isVisible());
    // One tea at 150,00 ₽ changes the figures: revenue 750 + 150 = 900, stock value 880 - 790 = 90
    // for the tea's cost, and profit 360 + (150 - 90) = 420.
    waitForLoads();
    EXPECT_FALSE(dashboard().findChild<QLabel*>("dashboardLoading")->isVisible());
    EXPECT_EQ(cardsOf(dashboard()),
              (QStringList{"Выручка = 900,00 ₽", "Прибыль = 420,00 ₽",
                           "Средний чек = 275,00 ₽", "Стоимость склада = 790,00 ₽"}));
    EXPECT_EQ(rowsOf(dashboard(), "runningOutCard"), (QStringList{"Чай чёрный | Минимум: 5 шт | 1 шт"}));
}

TEST_F(DashboardViewTest, ASaleACashMovementAndAShiftCloseAtTheTillReloadTheFiguresByThemselves) {
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    ServiceRegistry& registry = app().registry();
    PosViewModel& pos = registry.get<PosViewModel>();
    ReportsViewModel& reports = registry.get<ReportsViewModel>();
    const Employee admin = *session().employee();
    QSignalSpy reloaded(&reports, &ReportsViewModel::changed);

    // The tea is taken from the inventory view model's loaded products, as the till would take it.
    for (const Product& product : *registry.get<InventoryViewModel>().products()) {
        if (product.id() == shop.teaId) pos.add(product);
    }
    ASSERT_EQ(pos.cart().size(), 1u);
    // Ringing up writes nothing yet.
    EXPECT_FALSE(reports.loading());
    // No events run between checkout and the check below, so the reload has started inside the
    // call itself.
    pos.checkout(Money::fromMinor(15000), Money::zero, Money::zero, "", admin);
    EXPECT_TRUE(dashboard().findChild<QLabel*>("dashboardLoading")->isVisible());
    // Delivers only layout requests, so the screenshot shows the loading state before the reload
    // completes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveScreenshot(*window_, "dashboard-reloading-1280");
    waitForLoads();
    saveScreenshot(*window_, "dashboard-reloaded-1280");
    EXPECT_FALSE(dashboard().findChild<QLabel*>("dashboardLoading")->isVisible());
    EXPECT_EQ(cardsOf(dashboard()),
              (QStringList{"Выручка = 900,00 ₽", "Прибыль = 420,00 ₽",
                           "Средний чек = 275,00 ₽", "Стоимость склада = 790,00 ₽"}));
    // Exactly one changed signal, so the sale set off only one reload.
    EXPECT_EQ(reloaded.count(), 1);

    // Each of these writes must start a reload by itself and finish with exactly one more changed
    // signal.
    const std::function<void()> writes[] = {
        [&] { pos.moveCash(Money::fromMinor(5000), admin, "Размен", "deposit"); },
        [&] { session().closeShift(Money::zero, "Пересчёт в конце дня"); },
    };
    for (const auto& write : writes) {
        const int before = reloaded.count();
        write();
        EXPECT_TRUE(reports.loading());
        waitForLoads();
        EXPECT_EQ(reloaded.count(), before + 1);
    }
}

// What the issue saw: after a goods receipt "Стоимость склада" kept its old value until "Обновить",
// and the control report had no documents. Every write that changes a figure reloads them.
TEST_F(DashboardViewTest, DocumentsTheirCancelsPaymentsExpensesAndProductSavesReloadTheFiguresByThemselves) {
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    ServiceRegistry& registry = app().registry();
    InventoryViewModel& inventory = registry.get<InventoryViewModel>();
    ReportsViewModel& reports = registry.get<ReportsViewModel>();
    const std::int64_t admin = session().employee()->id();
    // Baseline before the receipt: the stock value, and no documents in the control report.
    EXPECT_EQ(cardsOf(dashboard()).last(), "Стоимость склада = 880,00 ₽");
    EXPECT_TRUE(reports.control()->documents().empty());

    // Ten more coffee at 100,00 ₽: the stock is worth 1 000,00 ₽ more.
    Product coffee;
    for (const Product& product : *inventory.products()) {
        if (product.id() == shop.coffeeId) coffee = product;
    }
    inventory.createDocument({{.cost = Money::fromMinor(10000), .product = coffee, .quantity = 10}}, "", std::nullopt,
                             std::nullopt, "receipt");
    waitForLoads();
    EXPECT_EQ(cardsOf(dashboard()).last(), "Стоимость склада = 1 880,00 ₽");
    // The receipt also appears as the one document in the control report.
    ASSERT_EQ(reports.control()->documents().size(), 1u);

    const std::int64_t supplier = repository().suppliers().saveSupplier(std::nullopt, "Зерно", "", "").id();
    const std::int64_t customer =
        repository().customers().saveCustomer(std::nullopt, "Иван", "", "", "", 0, Money::zero, "").id();
    FinanceViewModel& finance = registry.get<FinanceViewModel>();
    const std::int64_t category = finance.categories().at(0).id();
    QSignalSpy reloaded(&reports, &ReportsViewModel::changed);
    // The writing page's own list is read before the figures, which take seconds in a big shop.
    QStringList arrivals;
    // Records the order of arrivals: "list" when the writing page's view model changes and
    // "figures" when the reports change. Passing &reports as the context ties these connections to
    // the reports object's lifetime.
    QObject::connect(&reports, &ReportsViewModel::changed, &reports, [&] { arrivals << "figures"; });
    QObject::connect(&inventory, &InventoryViewModel::changed, &reports, [&] { arrivals << "list"; });
    QObject::connect(&registry.get<SuppliersViewModel>(), &SuppliersViewModel::changed, &reports,
                     [&] { arrivals << "list"; });
    QObject::connect(&registry.get<CustomersViewModel>(), &CustomersViewModel::changed, &reports,
                     [&] { arrivals << "list"; });
    QObject::connect(&finance, &FinanceViewModel::changed, &reports, [&] { arrivals << "list"; });
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"the receipt cancelled",
         [&] { inventory.cancelDocument(repository().documents().listDocuments().front().id(), "Пересорт"); }},
        {"a product saved",
         [&] {
             ProductInput input;
             input.name = "Сахар";
             input.price = Money::fromMinor(9000);
             input.openingStock = 5;
             inventory.saveProduct(input);
         }},
        {"a supplier paid",
         [&] {
             registry.get<SuppliersViewModel>().pay(Money::fromMinor(10000), admin, SupplierPaymentKind::payment,
                                                    "cash", "", AppClock().now(), supplier);
         }},
        {"a customer's advance",
         [&] {
             registry.get<CustomersViewModel>().pay(Money::fromMinor(30000), customer, admin,
                                                    CustomerPaymentKind::advance, "cash", "");
         }},
        {"an expense",
         [&] { finance.addExpense(Money::fromMinor(5000), category, "", "", admin, "", "cash", AppClock().now()); }},
    };
    // For each write, loading is set right after the call, one reload follows, and the first
    // arrival is a list change. QList::value gives an empty string when nothing arrived, so that
    // case fails the check.
    for (const auto& [what, write] : writes) {
        const int before = reloaded.count();
        arrivals.clear();
        write();
        EXPECT_TRUE(reports.loading()) << what;
        waitForLoads();
        EXPECT_EQ(reloaded.count(), before + 1) << what;
        EXPECT_EQ(arrivals.value(0), "list") << what << ": " << arrivals.join(", ").toStdString();
    }
    // Back to the coffee and tea of the month, and five of sugar without a cost.
    EXPECT_EQ(cardsOf(dashboard()).last(), "Стоимость склада = 880,00 ₽");
}

TEST_F(DashboardViewTest, ColumnsAndListsFollowTheWidth) {
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    // A page of its own, outside the main window, so its width can be set directly.
    DashboardView page(app().registry());
    AppTheme::apply(page);
    struct Case {
        int width;
        int columns;
        bool sideBySide;
        double ratio;
    };
    // Four columns from 1150 wide and two below that. The lists sit side by side down to 850 and
    // stack from 849. One column from 619, where cards take a 3.0 ratio instead of 2.4.
    const Case cases[] = {{1150, 4, true, 2.4}, {1149, 2, true, 2.4}, {850, 2, true, 2.4},
                          {849, 2, false, 2.4}, {620, 2, false, 2.4}, {619, 1, false, 3.0}};
    for (const Case& c : cases) {
        page.resize(c.width, 900);
        page.show();
        settle();
        auto* grid = page.findChild<MetricGrid*>("metricGrid");
        EXPECT_EQ(grid->columns(), c.columns) << c.width;
        MetricCard* card = grid->cards().first();
        // A card's width divided by its height must be within 0.05 of the expected ratio.
        EXPECT_NEAR(static_cast<double>(card->width()) / card->height(), c.ratio, 0.05) << c.width;
        const QWidget* best = page.findChild<QWidget*>("bestSellersCard");
        const QWidget* low = page.findChild<QWidget*>("runningOutCard");
        // Side by side means the same top edge with best sellers on the left; stacked must fail
        // both checks.
        EXPECT_EQ(best->y() == low->y(), c.sideBySide) << c.width;
        EXPECT_EQ(best->x() < low->x(), c.sideBySide) << c.width;
    }
    for (int width : {1280, 900, 560}) {
        page.resize(width, 900);
        settle();
        settle();
        // Saves one screenshot at each of three widths.
        saveScreenshot(page, QStringLiteral("dashboard-%1").arg(width));
    }
}

}  // namespace
}  // namespace kavro::test
