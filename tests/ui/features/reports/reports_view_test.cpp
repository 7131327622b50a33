#include "ui/features/reports/reports_view.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListView>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/pdf_probe.h"
#include "domain/models/movement_codes.h"
#include "domain/stock/product_input.h"
#include "report_shop.h"
#include "screen_size.h"
#include "support/qt/qt_loopback_http_server.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/expandable_section.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/metric_card.h"
#include "ui/core/widgets/metric_grid.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/reports/return_sale_dialog.h"
#include "ui/features/reports/sale_tile_delegate.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }

// Runs the event loop until the condition holds or five seconds have passed.
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The ListRows of the named part of the page, "title | subtitle | value", with plain blanks.
QStringList rowsOf(QWidget& page, const char* part) {
    QStringList rows;
    for (ListRow* row : page.findChild<QWidget*>(part)->findChildren<ListRow*>())
        rows << plain(row->title() + " | " + row->subtitle() + " | " + row->value());
    return rows;
}

class ReportsViewTest : public UiTest {
protected:
    // Logs in with the PIN and opens the reports page in the shell.
    QWidget& openReports(const QString& pin) {
        loginWithPin(pin);
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        shell->select(ShellDestination::Page::reports);
        settle();
        auto* page = window_->findChild<ReportsView*>();
        if (page == nullptr) throw std::logic_error("the reports page is not shown");
        return *page;
    }

    QStringList cardsOf(QWidget& page) {
        QStringList cards;
        for (MetricCard* card : page.findChild<MetricGrid*>("metricGrid")->cards()) {
            cards << plain(card->label() + " = " + card->value());
        }
        return cards;
    }

    QStringList actionsOf(QWidget& page) {
        QStringList texts;
        for (QPushButton* button : page.findChild<QWidget*>("pageActions")->findChildren<QPushButton*>()) {
            texts << button->text();
        }
        return texts;
    }

    QString textOf(QWidget& page, const char* name) {
        auto* label = page.findChild<QLabel*>(name);
        return label != nullptr ? plain(label->text()) : QString();
    }

    // Runs `check` on the rows of one part of the control card, opened on a 1366×768 screen and in a
    // 700×800 window, and keeps a screenshot of the part at each, named `shot` and the width.
    void inControlPart(const char* part, const char* shot, const std::function<void(const QStringList& rows)>& check) {
        for (const QSize size : {QSize(1366, 768), QSize(700, 800)}) {
            SCOPED_TRACE(size.width());
            const ScopedScreenSize screen(size);
            start();
            QWidget& page = openReports(defaultPin);
            if (size.width() == 700) page.window()->resize(size);
            page.findChild<ExpandableSection*>("controlSection")->setExpanded(true);
            page.findChild<ExpandableSection*>(part)->setExpanded(true);
            settle();
            check(rowsOf(page, part));
            page.findChild<QScrollArea*>()->ensureWidgetVisible(page.findChild<QWidget*>(part), 0, 0);
            settle();
            saveScreenshot(*page.window(), QString("%1-%2").arg(shot).arg(size.width()));
        }
    }

    // Clicks the return button of the sale tile in the given row of the sales list.
    void clickReturn(QWidget& page, int row) {
        auto* list = page.findChild<QListView*>("salesList");
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, SaleTileDelegate::returnButton(rect).center());
        settle();
    }
};

TEST_F(ReportsViewTest, WithoutTheSendRightOnlyPeriodAndExportAndNoCostFigures) {
    start();
    ReportShop shop(repository());
    repository().employees().saveEmployee(std::nullopt, "Ольга", {"sell", "view_reports", "returns"}, "4821",
                                          "cashier");
    start();
    QWidget& page = openReports("4821");
    EXPECT_EQ(actionsOf(page), (QStringList{"Период", "Экспорт CSV"}));
    EXPECT_EQ(cardsOf(page),
              (QStringList{"Выручка = 750,00 ₽", "Продаж = 3", "Средний чек = 316,67 ₽"}));
    const QAbstractItemModel* sales = page.findChild<QListView*>("salesList")->model();
    for (int row = 0; row < sales->rowCount(); ++row) {
        EXPECT_FALSE(sales->index(row, 0).data(Qt::UserRole + 1).toString().contains("Прибыль"));
    }
    for (QLabel* label : page.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("маржа"));
}

TEST_F(ReportsViewTest, AdministratorSeesAllActionsFiguresAndTheSalesHistory) {
    start();
    ReportShop shop(repository());
    start();
    QWidget& page = openReports(defaultPin);
    EXPECT_EQ(actionsOf(page), (QStringList{"Период", "Отправить", "Печать", "Экспорт CSV"}));
    EXPECT_EQ(cardsOf(page), (QStringList{"Выручка = 750,00 ₽", "Прибыль = 360,00 ₽", "Продаж = 3",
                                          "Средний чек = 316,67 ₽"}));
    EXPECT_EQ(textOf(page, "salesCountLine"), "3 продажи на 950,00 ₽");
    const QAbstractItemModel* sales = page.findChild<QListView*>("salesList")->model();
    ASSERT_EQ(sales->rowCount(), 3);
    // Newest first: the returned cash sale, then the card sale.
    EXPECT_TRUE(sales->index(0, 0).data(Qt::UserRole + 1).toString().endsWith(" · Наличные · Возврат"));
    EXPECT_FALSE(sales->index(0, 0).data(Qt::UserRole + 3).toBool());
    EXPECT_TRUE(plain(sales->index(1, 0).data(Qt::UserRole + 1).toString())
                    .endsWith(" · Карта · Прибыль 160,00 ₽"));
    EXPECT_TRUE(sales->index(1, 0).data(Qt::UserRole + 3).toBool());
    page.window()->resize(1280, 1600);
    settle();
    saveScreenshot(*page.window(), "reports-1280");
}

// The shop of ReportShop with a cheese sold by weight: 0,45 кг sold at 800,00 ₽, and a count of
// 85 pieces of coffee and 0,45 кг of cheese.
std::int64_t addWeighedCheese(KavroRepository& repository, const ReportShop& shop, const std::string& name) {
    ProductInput input;
    input.name = name;
    input.unit = "кг";
    input.price = Money::fromMinor(80000);
    input.cost = Money::fromMinor(50000);
    input.openingStock = 1;
    const std::int64_t cheese = repository.products().saveProduct(input).id();
    shop.sell(repository, {{cheese, 0.45}}, true);
    SqliteConnection& db = repository.database().db();
    db.execute("INSERT INTO documents (type, status, total_minor, created_at) VALUES ('inventory', 'posted', 0, ?)",
               {Period::formatForSql(AppClock().now())});
    const std::int64_t count = db.lastInsertRowid();
    for (const auto& [product, qty] : {std::pair{shop.coffeeId, 85.0}, std::pair{cheese, 0.45}}) {
        db.execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, '', ?)",
                   {count, product, qty});
    }
    return count;
}

TEST_F(ReportsViewTest, AWeighedCheeseReadsInKilogramsAndNoFigureAddsKilogramsToPieces) {
    start();
    ReportShop shop(repository());
    const std::int64_t count = addWeighedCheese(repository(), shop, "Сыр Российский весовой");
    start();
    QWidget& page = openReports(defaultPin);

    EXPECT_EQ(rowsOf(page, "topProductsCard"),
              (QStringList{"Кофе молотый | 3 шт | 600,00 ₽",
                           "Сыр Российский весовой | 0,45 кг | 360,00 ₽",
                           "Чай чёрный | 1 шт | 150,00 ₽"}));
    // Counts of goods, in their plural forms: coffee 800,00 and cheese 360,00 of 1 310,00 are A.
    QStringList notes;
    for (QLabel* label : page.findChild<QWidget*>("abcCard")->findChildren<QLabel*>()) notes << plain(label->text());
    EXPECT_TRUE(
        notes.contains("A — товары, дающие первые 80 % выручки (2 товара), B — следующие 15 % (1 товар), "
                       "C — остальные (0 товаров)"))
        << notes.join('\n').toStdString();
    const QStringList documents = rowsOf(page, "documentsSection");
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(documents[0].startsWith("Инвентаризация №" + QString::number(count) + " | "));
    EXPECT_TRUE(documents[0].endsWith(" · 85 шт, 0,45 кг | 0,00 ₽")) << documents[0].toStdString();
    const QStringList movements = rowsOf(page, "stockSection");
    EXPECT_TRUE(std::any_of(movements.begin(), movements.end(), [](const QString& row) {
        return row.startsWith("Сыр Российский весовой | ") && row.endsWith(" | -0,45 кг");
    })) << movements.join('\n').toStdString();
}

// The control card open with an 80-letter cheese, and sales of 1 489 990,00 ₽, on a 1366×768
// screen and in a 700×800 window.
TEST_F(ReportsViewTest, TheUnitsFitBesideLongNamesAndBigSums) {
    const std::string longName = "Сыр Российский весовой выдержанный шесть месяцев из молока коров альпийских лугов";
    start();
    ReportShop shop(repository());
    addWeighedCheese(repository(), shop, longName);
    // 0,45 кг at 3 311 088,89 ₽ a kilogram: 1 489 990,00 ₽.
    repository().database().db().execute("UPDATE sale_items SET price_minor = 331108889 WHERE name = ?", {longName});
    for (const QSize size : {QSize(1366, 768), QSize(700, 800)}) {
        const ScopedScreenSize screen(size);
        start();
        QWidget& page = openReports(defaultPin);
        if (size.width() == 700) page.window()->resize(size);
        for (auto* section : page.findChildren<ExpandableSection*>()) section->setExpanded(true);
        settle();
        auto* scroll = page.findChild<QScrollArea*>();
        scroll->ensureWidgetVisible(page.findChild<QWidget*>("topProductsCard"), 0, 0);
        settle();
        saveScreenshot(*page.window(), QString("reports-units-top-%1").arg(size.width()));
        scroll->ensureWidgetVisible(page.findChild<QWidget*>("documentsSection"), 0, 0);
        settle();
        saveScreenshot(*page.window(), QString("reports-units-control-%1").arg(size.width()));
        scroll->ensureWidgetVisible(page.findChild<QWidget*>("abcCard"), 0, 0);
        settle();
        saveScreenshot(*page.window(), QString("reports-units-abc-%1").arg(size.width()));
    }
}

// Each cash row says what the operation was, with its comment when it has one: a deposit without
// a comment is no row of a date alone. Looked at with an 80-letter comment and a big sum.
TEST_F(ReportsViewTest, EveryCashRowOfTheControlCardNamesItsOperation) {
    const std::string longComment =
        "Размен на выходные для кассы у входа со стороны парковки и для второй кассы у склада";
    start();
    ReportShop shop(repository());
    ShiftsRepository& shifts = repository().shifts();
    shifts.moveCash(Money::fromMinor(148999000), shop.adminId, "", std::string(CashMovementType::deposit));
    shifts.moveCash(Money::fromMinor(20000), shop.adminId, longComment, std::string(CashMovementType::collection));
    inControlPart("cashSection", "reports-cash-rows", [&](const QStringList& rows) {
        ASSERT_GE(rows.size(), 3) << rows.join('\n').toStdString();
        // "Администратор | 17.12.2026 22:19 · Внесение | ...": who and when are the run's own.
        const auto afterTheTime = [](const QString& row) { return row.mid(row.indexOf(QStringLiteral(" · "))); };
        EXPECT_EQ(afterTheTime(rows[0]), QString::fromStdString(" · Инкассация · " + longComment + " | -200,00 ₽"));
        EXPECT_EQ(afterTheTime(rows[1]), " · Внесение | 1 489 990,00 ₽");
        EXPECT_TRUE(rows.contains(rows[2].left(rows[2].indexOf(" · ")) + " · Возврат · Возврат по чеку №" +
                                  QString::number(shop.sales.back().id()) + " | -200,00 ₽"))
            << rows.join('\n').toStdString();
    });
}

// Each stock row says what the movement was, with its reason when it has one: a row an older
// version wrote without a reason, or a transfer, is no row of a date alone or of a stored code.
TEST_F(ReportsViewTest, EveryStockRowOfTheControlCardNamesItsMovement) {
    const std::string longName = "Сыр Российский весовой выдержанный шесть месяцев из молока коров альпийских лугов";
    start();
    ReportShop shop(repository());
    addWeighedCheese(repository(), shop, longName);
    const auto movement = [&](std::string_view type, double qty) {
        repository().database().db().execute(
            "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, warehouse_id) "
            "SELECT id, name, ?, ?, '', '', 1 FROM products WHERE name = ?",
            {std::string(type), qty, longName});
    };
    movement(StockMovementType::transferOut, -0.45);
    movement(StockMovementType::transferIn, 0.45);
    movement(StockMovementType::adjust, 1489.99);
    inControlPart("stockSection", "reports-stock-rows", [&](const QStringList& rows) {
        ASSERT_GE(rows.size(), 4) << rows.join('\n').toStdString();
        // "Сыр … | 17.12.2026 22:19 · Корректировка | 1 489,99 кг": when is the run's own.
        const auto afterTheTime = [](const QString& row) {
            const qsizetype title = row.indexOf(QStringLiteral(" | "));
            return row.left(title) + row.mid(row.indexOf(QStringLiteral(" · "), title));
        };
        const QString name = QString::fromStdString(longName);
        EXPECT_EQ(afterTheTime(rows[0]), name + " · Корректировка | 1 489,99 кг");
        EXPECT_EQ(afterTheTime(rows[1]), name + " · Перемещение (приход) | 0,45 кг");
        EXPECT_EQ(afterTheTime(rows[2]), name + " · Перемещение (расход) | -0,45 кг");
        QStringList rest;
        for (const QString& row : rows.mid(3)) rest << afterTheTime(row);
        EXPECT_TRUE(rest.contains("Кофе молотый · Расход · Продажа | -1 шт")) << rest.join('\n').toStdString();
        EXPECT_TRUE(rest.contains("Кофе молотый · Приход · Возврат по чеку №" +
                                  QString::number(shop.sales.back().id()) + " | 1 шт"))
            << rest.join('\n').toStdString();
    });
}

TEST_F(ReportsViewTest, TwoHundredAndOneSalesShowTheNewest200AndTheNoteOfTheOneLeftOut) {
    start();
    addPlainSales(repository(), 201);
    start();
    QWidget& page = openReports(defaultPin);
    EXPECT_EQ(textOf(page, "salesCountLine"),
              "201 продажа на 2 010,00 ₽ · ниже показаны последние 200");
    EXPECT_EQ(page.findChild<QListView*>("salesList")->model()->rowCount(), 200);
    EXPECT_EQ(
        textOf(page, "salesNotShown"),
        "Ещё 1 продажа не показана, но входит в итог и в выгрузку CSV. Чтобы увидеть все, выберите период короче.");

    // With exactly 200, neither the ending nor the note.
    start();
    repository().database().db().execute("DELETE FROM sales WHERE id = (SELECT MIN(id) FROM sales)");
    start();
    QWidget& again = openReports(defaultPin);
    EXPECT_EQ(textOf(again, "salesCountLine"), "200 продаж на 2 000,00 ₽");
    EXPECT_EQ(again.findChild<QLabel*>("salesNotShown"), nullptr);
}

// A shop with more unsold goods than the card lists: the first ones are listed, the note counts
// and values them all.
TEST_F(ReportsViewTest, TheSlowMoversCardListsTheFirstAndCountsAndValuesThemAll) {
    start();
    SqliteConnection& db = repository().database().db();
    db.exec("BEGIN");
    for (int i = 0; i < 20; ++i) {
        db.execute(
            "INSERT INTO products (name, unit, stock, price_minor, avg_cost_minor) VALUES (?, 'шт', 2, 500, 250)",
            {"Залежалый товар " + std::to_string(10 + i)});
    }
    db.exec("COMMIT");
    start();
    QWidget& page = openReports(defaultPin);
    auto* card = page.findChild<QWidget*>("slowMoversCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChildren<ListRow*>().size(), static_cast<qsizetype>(ReportsViewModel::listedSlowMovers));
    QStringList notes;
    for (QLabel* label : card->findChildren<QLabel*>()) notes << plain(label->text());
    EXPECT_TRUE(
        notes.contains("20 товаров лежат без продаж за 60 дней, в них 100,00 ₽"))
        << notes.join(" | ").toStdString();
    page.window()->resize(1280, 1600);
    settle();
    saveScreenshot(*page.window(), "reports-slow-movers-1280");
}

TEST_F(ReportsViewTest, AReturnFromTheSalesListAsksFirstThenRestoresStockAndFigures) {
    start();
    ReportShop shop(repository());
    start();
    QWidget& page = openReports(defaultPin);
    const QAbstractItemModelTester history(page.findChild<QListView*>("salesList")->model(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Row 2 is the oldest sale: 2 coffee for 400,00 in cash.
    clickReturn(page, 2);
    auto* dialog = page.findChild<ReturnSaleDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString("Возврат по чеку №%1?").arg(shop.sales[0].id()));
    EXPECT_EQ(
        plain(dialog->text()),
        "Все товары из чека вернутся на склад. Из кассы будет выдано 400,00 ₽.");
    QTest::mouseClick(dialog->findChild<QPushButton*>("returnConfirm"), Qt::LeftButton);
    settle();
    EXPECT_EQ(snackBarText(), "Возврат оформлен, остатки восстановлены");
    // The figures are read anew in the background (they may be in by now: whether the page still
    // says it is loading depends on the worker's speed); once they are in it says no more.
    waitForLoads();
    EXPECT_FALSE(page.findChild<QLabel*>("reportsLoading")->isVisible());
    QWidget& after = *window_->findChild<ReportsView*>();
    EXPECT_EQ(cardsOf(after), (QStringList{"Выручка = 350,00 ₽", "Прибыль = 160,00 ₽", "Продаж = 3",
                                           "Средний чек = 316,67 ₽"}));
    EXPECT_FALSE(after.findChild<QListView*>("salesList")->model()->index(2, 0).data(Qt::UserRole + 3).toBool());
    // The goods screens' view model was reloaded too: coffee is back from 7 to 9.
    double coffee = -1;
    for (const Product& product : *app().registry().get<InventoryViewModel>().products()) {
        if (product.id() == shop.coffeeId) coffee = product.stock();
    }
    EXPECT_EQ(coffee, 9);

    // A card sale's question names no cash.
    clickReturn(after, 1);
    auto* card = after.findChild<ReturnSaleDialog*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), "Все товары из чека вернутся на склад. ");
    QTest::mouseClick(card->findChild<QPushButton*>("returnCancel"), Qt::LeftButton);
    settle();
    EXPECT_EQ(cardsOf(after).first(), "Выручка = 350,00 ₽");
}

// The horizontal middles of the last `count` runs of the icons' colour drawn in the band of a sales
// list row, left to right: the icons at the tile's end, after its texts.
std::vector<int> drawnIconCentres(QListView& list, int row, std::size_t count) {
    const QRect band = list.visualRect(list.model()->index(row, 0)).intersected(list.viewport()->rect());
    const QImage image = list.viewport()->grab().toImage();
    const QColor icon = AppTheme::onSurfaceVariant();
    const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    std::vector<std::pair<int, int>> runs;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool drawn = false;
        for (int y = band.top(); y <= band.bottom() && !drawn; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            drawn =
                near(pixel.red(), icon.red()) && near(pixel.green(), icon.green()) && near(pixel.blue(), icon.blue());
        }
        if (!drawn) continue;
        // Strokes of one icon lie a few pixels apart at most.
        if (!runs.empty() && x - runs.back().second <= 6) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    std::vector<int> centres;
    for (std::size_t i = runs.size() - std::min(count, runs.size()); i < runs.size(); ++i) {
        centres.push_back((runs[i].first + runs[i].second) / 2);
    }
    return centres;
}

// A click on a sale's printer prints its receipt and one on its return arrow asks about the
// return, wherever the window puts them: the buttons answer where they are drawn.
TEST_F(ReportsViewTest, EachButtonOfASaleAnswersWhereItIsDrawnAtEveryWidth) {
    start();
    ReportShop shop(repository());
    // The newest sale, by card: a display case of 1 489 990,00 ₽ with an 80-letter name.
    ProductInput input;
    input.name = "Витрина холодильная для сыров и колбас с выносным агрегатом, длина 2,5 м, нерж.";
    input.price = Money::fromMinor(148999000);
    input.cost = Money::fromMinor(100000000);
    input.openingStock = 1;
    const Sale big = shop.sell(repository(), {{repository().products().saveProduct(input).id(), 1}}, false);
    struct Place {
        QSize screen;
        QSize window;
    };
    const Place places[] = {{{1400, 840}, {700, 800}}, {{1400, 840}, {1280, 800}}, {{1366, 768}, {1366, 720}}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.window.width());
        const ScopedScreenSize screen(place.screen);
        start();
        window_->resize(place.window);
        QWidget& page = openReports(defaultPin);
        auto* list = page.findChild<QListView*>("salesList");
        ASSERT_NE(list, nullptr);
        page.findChild<QScrollArea*>("reportsScroll")->ensureWidgetVisible(list, 0, 0);
        settle();
        saveScreenshot(*window_, QString("reports-history-buttons-%1").arg(place.window.width()));
        // Row 0 is the display case's sale, which may still be returned: the return arrow, then the printer.
        const std::vector<int> icons = drawnIconCentres(*list, 0, 2);
        ASSERT_EQ(icons.size(), 2u);
        // Drawn at the tile's end, past its texts.
        ASSERT_GT(icons[0], list->viewport()->width() / 2);
        const int middle = list->visualRect(list->model()->index(0, 0)).center().y();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(icons[0], middle));
        settle();
        auto* question = page.findChild<ReturnSaleDialog*>();
        ASSERT_NE(question, nullptr) << "the return arrow at " << icons[0] << " asked nothing";
        EXPECT_EQ(question->windowTitle(), QString("Возврат по чеку №%1?").arg(big.id()));
        EXPECT_TRUE(printing_.jobs.empty());
        QTest::mouseClick(question->findChild<QPushButton*>("returnCancel"), Qt::LeftButton);
        settle();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(icons[1], middle));
        settle();
        EXPECT_EQ(page.findChild<ReturnSaleDialog*>(), nullptr) << "the printer at " << icons[1] << " asked a return";
        ASSERT_EQ(printing_.jobs.size(), 1u) << "the printer at " << icons[1] << " printed nothing";
        EXPECT_TRUE(contains(PdfProbe(printing_.jobs[0].pdf).text(), "ТОВАРНЫЙ ЧЕК № " + std::to_string(big.id())));
        printing_.jobs.clear();
    }
}

TEST_F(ReportsViewTest, AfterAReturnThePageKeepsItsPlaceAndTheFocus) {
    start();
    ReportShop shop(repository());
    start();
    window_->resize(1000, 560);
    QWidget& page = openReports(defaultPin);
    auto* scroll = page.findChild<QScrollArea*>("reportsScroll");
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page must scroll at this height";
    // Down to the sales list, as a reader gets there.
    bar->setValue(bar->maximum());
    settle();
    const int place = bar->value();
    clickReturn(page, 2);
    auto* dialog = page.findChild<ReturnSaleDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("returnConfirm"), Qt::LeftButton);
    settle();
    ASSERT_EQ(snackBarText(), "Возврат оформлен, остатки восстановлены");
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    settle();

    EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == &page || page.isAncestorOf(focused)) << focused->objectName().toStdString();
}

TEST_F(ReportsViewTest, SectionsDialogWithEverySectionUntickedCannotGoOn) {
    start();
    QWidget& page = openReports(defaultPin);
    QTest::mouseClick(page.findChild<QPushButton*>("printButton"), Qt::LeftButton);
    settle();
    auto* dialog = page.findChild<ReportSectionsDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Что напечатать");
    auto* all = dialog->findChild<QCheckBox*>("allSections");
    auto* proceed = dialog->findChild<QPushButton*>("sectionsProceed");
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(dialog->sections().size(), 9u);
    all->click();
    EXPECT_TRUE(dialog->sections().empty());
    EXPECT_FALSE(proceed->isEnabled());
    // One section alone is enough; "Все отчёты" stays unticked until all nine are chosen.
    dialog->findChild<QCheckBox*>("section_cash")->click();
    EXPECT_EQ(dialog->sections(), (ReportSectionSet{ReportSection::cash}));
    EXPECT_TRUE(proceed->isEnabled());
    EXPECT_FALSE(all->isChecked());
    dialog->findChild<QCheckBox*>("section_cash")->click();
    EXPECT_FALSE(proceed->isEnabled());
    all->click();
    EXPECT_EQ(dialog->sections().size(), 9u);
    EXPECT_TRUE(proceed->isEnabled());
}

TEST_F(ReportsViewTest, ExportWritesTheFileAndSaysWhere) {
    start();
    ReportShop shop(repository());
    start();
    QWidget& page = openReports(defaultPin);
    QTest::mouseClick(page.findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    settle();
    const QString message = snackBarText();
    ASSERT_TRUE(message.startsWith("CSV сохранён: ")) << message.toStdString();
    const std::filesystem::path file = message.mid(14).toStdString();
    EXPECT_EQ(file.parent_path(), std::filesystem::path(dataFolder()) / "exports");
    std::ifstream in(file);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "\xEF\xBB\xBFНомер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 3);
}

// "Отправить" and "Печать" go through the sections dialog; this chooses one section and goes on.
void chooseOnly(QWidget& page, const char* button, const char* section) {
    QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
    settle();
    auto* dialog = page.findChild<ReportSectionsDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>("allSections")->click();
    dialog->findChild<QCheckBox*>(section)->click();
    QTest::mouseClick(dialog->findChild<QPushButton*>("sectionsProceed"), Qt::LeftButton);
    settle();
}

TEST_F(ReportsViewTest, SendMailsTheChosenSectionsAndTellsTheOutcome) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    LoopbackHttpServer server;
    start();
    // Where the report service is and who gets the mail; the address is a shipped setting,
    // written past the repository.
    SqliteConnection& db = repository().database().db();
    db.execute(
        "INSERT INTO settings (key, value) VALUES ('report_service_url', ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {server.baseUrl().toStdString()});
    db.execute(
        "INSERT INTO settings (key, value) VALUES ('report_service_token', ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {std::string(64, 'a')});
    repository().settings().saveSettings({{"report_email_recipients", "owner@shop.ru"}});
    QWidget& page = openReports(defaultPin);

    server.setAnswer({.body = R"({"ok":true})"});
    chooseOnly(page, "sendButton", "section_cash");
    EXPECT_TRUE(spinUntil([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), "Отчёт отправлен по почте");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body.contains("owner@shop.ru"));

    server.setAnswer({.status = 500, .body = R"({"ok":false,"error":"Сбой почты"})"});
    chooseOnly(page, "sendButton", "section_cash");
    EXPECT_TRUE(spinUntil([&] { return snackBarText() != "Отчёт отправлен по почте"; }));
    EXPECT_EQ(snackBarText(), "Сбой почты");

    // While a send waits for its answer, another is refused at once.
    server.setAnswer({.stall = true});
    chooseOnly(page, "sendButton", "section_cash");
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 3u; }));
    chooseOnly(page, "sendButton", "section_cash");
    EXPECT_EQ(snackBarText(), "Отчёт уже отправляется");
    EXPECT_EQ(server.connections(), 3);
    // The waiting send goes with the application, before the server it waits for.
    window_.reset();
    settle();
}

TEST_F(ReportsViewTest, PrintGivesTheChosenSectionsWithTheShopFromTheSettingsAndShowsARefusal) {
    start();
    ReportShop shop(repository());
    start();
    loginWithPin(defaultPin);
    app().registry().get<AdminViewModel>().saveSettings({{"shop_name", "Лавка у дома"}});
    settle();
    auto* shell = qobject_cast<DesktopShell*>(home());
    ASSERT_NE(shell, nullptr);
    shell->select(ShellDestination::Page::reports);
    settle();
    QWidget& page = *window_->findChild<ReportsView*>();

    chooseOnly(page, "printButton", "section_cash");
    ASSERT_EQ(printing_.jobs.size(), 1u);
    // A kept file is named with its period, so it is not offered over another period's.
    const ReportsViewModel& figures = app().registry().get<ReportsViewModel>();
    EXPECT_EQ(printing_.jobs[0].jobName, "Контрольный отчёт");
    EXPECT_EQ(printing_.jobs[0].fileName,
              "Контрольный отчёт за " + localDateText(figures.start()) + " — " + localDateText(figures.end()));
    const std::string text = PdfProbe(printing_.jobs[0].pdf).text();
    EXPECT_NE(text.find("Лавка у дома"), std::string::npos) << text;
    EXPECT_NE(text.find("1. Движение денег"), std::string::npos) << text;
    EXPECT_EQ(text.find("Популярные товары"), std::string::npos) << text;
    EXPECT_EQ(snackBarText(), "");

    printing_.refusal = "Принтер не отвечает";
    chooseOnly(page, "printButton", "section_cash");
    EXPECT_EQ(snackBarText(), "Принтер не отвечает");
}

}  // namespace
}  // namespace kavro::test
