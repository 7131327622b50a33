#include "data/repositories/reports/reports_repository.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/read_transaction.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/report_month_fixture.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/stock/costing_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using test::rub;

class SalesAnalysisTest : public test::ReportMonthFixture {
public:
    ReportsRepository& reports() { return repo().reports(); }

    // Products that must never show among the active ones: archived, without stock, below zero.
    void addProductsThatNeverCount() {
        const std::int64_t archived = addProduct("Архивный", rub(10), rub(5), 1);
        db().execute("UPDATE products SET min_stock = 5 WHERE id = ?", {archived});
        repo().products().archiveProduct(archived);
        addProduct("Пустая полка", rub(10), rub(5), 0);
        db().execute("INSERT INTO products (name, stock, min_stock) VALUES ('Минус', -1, 0)");
    }

    // Four products whose shares of the day's revenue fall on both class boundaries.
    void sellFourWithSharesEightyFifteenFourAndOne(Instant day) {
        insertSale(day, "Четвёртый", rub(1), 1);
        insertSale(day, "Второй", rub(15), 1);
        insertSale(day, "Третий", rub(4), 1);
        insertSale(day, "Первый", rub(80), 1);
    }

    // A sale of one line written straight into the tables, at list price.
    void insertSale(Instant when, const std::string& name, Money price, double qty, Money cost = Money::zero) {
        db().execute("INSERT INTO sales (total_minor, created_at) VALUES (?, ?)",
                     {price.multiply(qty).minor(), Period::formatForSql(when)});
        db().execute(
            "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty) "
            "VALUES (?, NULL, ?, ?, ?, ?)",
            {db().lastInsertRowid(), name, price.minor(), cost.minor(), qty});
    }
};

std::vector<std::string> namesOf(const std::vector<Product>& products) {
    std::vector<std::string> names;
    for (const Product& p : products) names.push_back(p.name());
    return names;
}

TEST_F(SalesAnalysisTest, MonthSummaryAddsUpByHand) {
    addProductsThatNeverCount();
    const ReportSummary summary = reports().reportSummary(firstDay(), lastDay());

    // Sold 720 + 600 + 200 + 400; S3 was returned whole and still counts where it was sold.
    EXPECT_EQ(summary.salesRevenue(), rub(1920));
    EXPECT_EQ(summary.salesCost(), rub(1186));
    EXPECT_EQ(summary.receiptCount(), 4);
    EXPECT_EQ(summary.returnsRevenue(), rub(290));
    EXPECT_EQ(summary.returnsCost(), rub(178));
    EXPECT_EQ(summary.revenueMoney(), rub(1630));
    EXPECT_EQ(summary.costMoney(), rub(1008));
    EXPECT_EQ(summary.profitMoney(), rub(622));
    EXPECT_EQ(summary.avgCheckMoney(), rub(480));  // before returns

    EXPECT_EQ(summary.stockValue(), reports().stockValue());
    EXPECT_GT(summary.stockValue(), Money::zero);
    // Coffee, tea, cocoa, honey, sugar, salt, pepper, vanilla, the empty shelf and the one below zero.
    EXPECT_EQ(summary.productCount(), 10);
    // Pepper 4 of 5, tea 10 of 10 (exactly at the threshold); none without a threshold.
    EXPECT_EQ(namesOf(summary.lowStock()), (std::vector<std::string>{"Перец", "Чай чёрный"}));

    // At list price, the discount of S1 not deducted; S3 left out.
    const std::vector<TopProduct>& top = summary.topProducts();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name(), "Какао");
    EXPECT_DOUBLE_EQ(top[0].quantity(), 6);
    EXPECT_EQ(top[0].revenueMoney(), rub(1200));
    EXPECT_EQ(top[1].name(), "Мёд");
    EXPECT_DOUBLE_EQ(top[1].quantity(), 4);
    EXPECT_EQ(top[1].revenueMoney(), rub(400));
    EXPECT_EQ(top[2].name(), "Сахар");
    EXPECT_EQ(top[2].revenueMoney(), rub(200));
}

// What the issue saw: the dashboard's "Стоимость склада" and the stock page's closing value told two
// figures for the same goods. An average that rounds (30,02 ₽ for three units is 10,01 ₽ each) and
// archived goods still in stock are where the open batches' value parts from the stock page's.
TEST_F(SalesAnalysisTest, TheStockValueIsTheStockPagesClosingValueOfToday) {
    addProductsThatNeverCount();
    const std::int64_t flour = addProduct("Мука", rub(30), Money::zero, 0);
    receiveBatch(flour, 1, rub(10));
    receiveBatch(flour, 2, test::kop(1001));
    ASSERT_EQ(Money::fromSql(db().scalar("SELECT avg_cost_minor FROM products WHERE id = ?", {flour})),
              test::kop(1001));

    Money closing = Money::zero;
    for (const TurnoverRow& row : reports().turnoverReport(std::nullopt, kMonthNow + 86400)) {
        closing += row.closingValueMoney();
    }
    const ReportSummary summary = reports().reportSummary(firstDay(), lastDay());
    EXPECT_EQ(summary.stockValue(), closing);
    EXPECT_EQ(reports().stockValue(), closing);
    // The batches hold a kopeck less for the flour and the archived goods beside.
    EXPECT_NE(repo().costing().stockValue(), closing);
}

TEST_F(SalesAnalysisTest, QuietPeriodKeepsOnlyTheFiguresOfNow) {
    const ReportSummary summary = reports().reportSummary(at(1, 1, 0), at(1, 5, 0));
    EXPECT_EQ(summary.salesRevenue(), Money::zero);
    EXPECT_EQ(summary.receiptCount(), 0);
    EXPECT_EQ(summary.avgCheckMoney(), Money::zero);
    EXPECT_EQ(summary.returnsRevenue(), Money::zero);
    EXPECT_TRUE(summary.topProducts().empty());
    EXPECT_EQ(summary.productCount(), 8);
    EXPECT_EQ(summary.lowStock().size(), 2u);
    EXPECT_EQ(summary.stockValue(), reports().stockValue());
}

TEST_F(SalesAnalysisTest, TopProductsGiveEachItsUnitAndNeverAddKilogramsToPieces) {
    const std::int64_t cheese = addProduct("Сыр Российский весовой", rub(800), rub(500), 2);
    db().execute("UPDATE products SET unit = 'кг' WHERE id = ?", {cheese});
    // Another product under the cheese's name, counted in pieces.
    const std::int64_t pieces = addProduct("Сыр Российский весовой", rub(100), rub(50), 5);
    dateSale(sellForCash({{cheese, 0.45}}).id(), at(2, 27, 12));
    dateSale(sellForCash({{cheese, 0.3}, {pieces, 2}}).id(), at(2, 27, 13));
    insertSale(at(2, 27, 14), "Снятый с продажи", rub(1), 3);  // its product is gone

    const std::vector<TopProduct> top = reports().reportSummary(at(2, 27, 0), at(2, 27, 0)).topProducts();
    struct Expected {
        const char* name;
        const char* unit;
        double quantity;
        Money revenue;
    };
    const Expected expected[] = {
        {"Сыр Российский весовой", "кг", 0.75, rub(600)},
        {"Сыр Российский весовой", "шт", 2, rub(200)},
        {"Снятый с продажи", "шт", 3, rub(3)},
    };
    ASSERT_EQ(top.size(), std::size(expected));
    for (std::size_t i = 0; i < top.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(top[i].name(), expected[i].name);
        EXPECT_EQ(top[i].unit(), expected[i].unit);
        EXPECT_DOUBLE_EQ(top[i].quantity(), expected[i].quantity);
        EXPECT_EQ(top[i].revenueMoney(), expected[i].revenue);
    }
}

TEST_F(SalesAnalysisTest, TopProductsAreByLineNameAndAtMostTen) {
    const std::int64_t second = addProduct("Какао", rub(100), rub(50), 5);  // another product, same name
    dateSale(sellForCash({{second, 1}}).id(), at(2, 27, 12));
    for (int i = 0; i < 11; ++i) {
        insertSale(at(2, 28, 9, i), "Мелочь " + std::to_string(i), rub(1) + test::kop(i), 1);
    }
    insertSale(at(2, 27, 10), "Дробное", test::kop(3), 0.5);  // 1,5 kopecks rounds to 2

    const ReportSummary summary = reports().reportSummary(firstDay(), lastDay());
    const std::vector<TopProduct>& top = summary.topProducts();
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0].name(), "Какао");
    EXPECT_DOUBLE_EQ(top[0].quantity(), 7);
    EXPECT_EQ(top[0].revenueMoney(), rub(1300));
    EXPECT_EQ(top[3].name(), "Мелочь 10");
    EXPECT_EQ(top[9].name(), "Мелочь 4");

    const std::vector<TopProduct> tiny = reports().reportSummary(at(2, 27, 0), at(2, 27, 0)).topProducts();
    EXPECT_EQ(tiny.back().name(), "Дробное");
    EXPECT_EQ(tiny.back().revenueMoney(), test::kop(2));

    // In the ABC analysis the two products stay two rows.
    int cocoaRows = 0;
    for (const AbcRow& row : reports().abcAnalysis(firstDay(), lastDay())) cocoaRows += row.name() == "Какао";
    EXPECT_EQ(cocoaRows, 2);
}

TEST_F(SalesAnalysisTest, AbcOfTheMonthIsSeventyTwentyTen) {
    const std::vector<AbcRow> rows = reports().abcAnalysis(firstDay(), lastDay());
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        const char* name;
        double quantity;
        Money revenue;
        Money profit;
        double share;
        const char* abcClass;
    };
    // The returned S3 counts; the discount of S1 is not deducted. Class from the share before the row.
    const Expected expected[] = {
        {"Какао", 7, rub(1400), rub(574), 70, "A"},
        {"Мёд", 4, rub(400), rub(160), 20, "A"},
        {"Сахар", 4, rub(200), rub(80), 10, "B"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name(), expected[i].name);
        EXPECT_DOUBLE_EQ(rows[i].quantity(), expected[i].quantity);
        EXPECT_EQ(rows[i].revenueMoney(), expected[i].revenue);
        EXPECT_EQ(rows[i].profitMoney(), expected[i].profit);
        EXPECT_DOUBLE_EQ(rows[i].share(), expected[i].share);
        EXPECT_EQ(rows[i].abcClass(), expected[i].abcClass);
    }
}

TEST_F(SalesAnalysisTest, AbcClassesChangeAtEightyAndNinetyFiveBefore) {
    const Instant day = at(1, 20, 12);
    sellFourWithSharesEightyFifteenFourAndOne(day);
    std::vector<std::string> classes;
    for (const AbcRow& row : reports().abcAnalysis(day, day)) classes.push_back(row.name() + " " + row.abcClass());
    // Highest revenue first; the shares before each row are 0, 80, 95 and 99.
    EXPECT_EQ(classes, (std::vector<std::string>{"Первый A", "Второй B", "Третий C", "Четвёртый C"}));
}

// The screen's summary is the full analysis cut short: the same first rows, every row counted.
TEST_F(SalesAnalysisTest, AbcSummaryIsTheAnalysisFirstRowsWithEveryClassCounted) {
    const Instant day = at(1, 20, 12);
    sellFourWithSharesEightyFifteenFourAndOne(day);
    const std::vector<AbcRow> all = reports().abcAnalysis(day, day);
    for (const std::size_t listed : {std::size_t{0}, std::size_t{2}, std::size_t{4}, std::size_t{9}}) {
        SCOPED_TRACE(listed);
        const ReportsRepository::AbcSummary summary = reports().abcSummary(day, day, listed);
        ASSERT_EQ(summary.rows.size(), std::min(listed, all.size()));
        for (std::size_t i = 0; i < summary.rows.size(); ++i) {
            EXPECT_EQ(summary.rows[i].name(), all[i].name());
            EXPECT_EQ(summary.rows[i].revenueMoney(), all[i].revenueMoney());
            EXPECT_DOUBLE_EQ(summary.rows[i].share(), all[i].share());
            EXPECT_EQ(summary.rows[i].abcClass(), all[i].abcClass());
        }
        EXPECT_EQ(summary.counts, (std::map<std::string, std::size_t>{{"A", 1}, {"B", 1}, {"C", 2}}));
    }
    EXPECT_TRUE(reports().abcSummary(at(1, 1, 0), at(1, 5, 0), 5).counts.empty());
}

TEST_F(SalesAnalysisTest, AbcOfOneProductOrOfNothingPaid) {
    // 9 January holds only the salt sale.
    const std::vector<AbcRow> one = reports().abcAnalysis(at(1, 9, 0), at(1, 9, 0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name(), "Соль");
    EXPECT_DOUBLE_EQ(one[0].share(), 100);
    EXPECT_EQ(one[0].abcClass(), "A");

    EXPECT_TRUE(reports().abcAnalysis(at(1, 1, 0), at(1, 5, 0)).empty());
    insertSale(at(1, 3, 12), "Подарок", Money::zero, 2);
    EXPECT_TRUE(reports().abcAnalysis(at(1, 1, 0), at(1, 5, 0)).empty());
}

TEST_F(SalesAnalysisTest, SlowMoversSoldNothingInTheLastSixtyDays) {
    addProductsThatNeverCount();
    std::vector<SlowMover> movers = reports().slowMovers();
    // Pepper sold 59 days ago, vanilla's only sale was returned but counts as sold; cocoa, honey,
    // sugar sold this month; the archived, empty and negative products never count.
    ASSERT_EQ(movers.size(), 3u);
    EXPECT_EQ(movers[0].name(), "Кофе молотый");
    EXPECT_DOUBLE_EQ(movers[0].stock(), 5);
    EXPECT_EQ(movers[0].unit(), "шт");
    EXPECT_EQ(movers[0].stockValueMoney(), rub(590));  // average 118,00
    EXPECT_FALSE(movers[0].lastSold());
    EXPECT_EQ(movers[1].name(), "Соль");
    EXPECT_DOUBLE_EQ(movers[1].stock(), 4);
    EXPECT_EQ(movers[1].stockValueMoney(), rub(80));
    EXPECT_EQ(movers[1].lastSold(), std::optional<Instant>(kMonthNow - 61 * 86400));
    EXPECT_EQ(movers[2].name(), "Чай чёрный");
    EXPECT_EQ(movers[2].stockValueMoney(), rub(900));

    // The cut-off itself is inside the window; one second before it is not.
    const Instant cutoff = kMonthNow - 60 * 86400;
    db().execute("UPDATE sales SET created_at = ? WHERE id = (SELECT sale_id FROM sale_items WHERE product_id = ?)",
                 {Period::formatForSql(cutoff), saltId});
    EXPECT_EQ(reports().slowMovers().size(), 2u);
    db().execute("UPDATE sales SET created_at = ? WHERE id = (SELECT sale_id FROM sale_items WHERE product_id = ?)",
                 {Period::formatForSql(cutoff - 1), saltId});
    EXPECT_EQ(reports().slowMovers().size(), 3u);
}

TEST_F(SalesAnalysisTest, SlowMoversFollowTheCollationWithTiesByIdAndShowTheirLastSale) {
    addProductsThatNeverCount();
    const auto product = [&](const char* name, double stock) {
        db().execute("INSERT INTO products (name, unit, stock, avg_cost_minor) VALUES (?, 'кг', ?, 250)",
                     {name, stock});
        return db().lastInsertRowid();
    };
    const auto soldAt = [&](std::int64_t productId, Instant when) {
        db().execute("INSERT INTO sales (total_minor, created_at) VALUES (100, ?)", {Period::formatForSql(when)});
        db().execute("INSERT INTO sale_items (sale_id, product_id, name, price_minor, qty) VALUES (?, ?, 'x', 100, 1)",
                     {db().lastInsertRowid(), SqlValue(productId)});
    };
    product("apple", 1);
    product("Ёлка", 1);
    product("елка", 1);
    product("соль", 1);
    product("чай зелёный", 1);
    product("Apple", 1);
    const std::int64_t old = product("Старый запас", 2);
    soldAt(old, kMonthNow - 100 * 86400);
    soldAt(old, kMonthNow - 70 * 86400);
    soldAt(old, kMonthNow - 90 * 86400);
    // A line whose product was deleted sells nothing for anyone.
    insertSale(kMonthNow - 86400, "соль", rub(1), 1);

    std::vector<std::string> names;
    for (const SlowMover& mover : reports().slowMovers()) names.push_back(mover.name());
    // Letter case is no difference, "ё" comes just after "е", Cyrillic before Latin; equal names by age.
    EXPECT_EQ(names, (std::vector<std::string>{"елка", "Ёлка", "Кофе молотый", "Соль", "соль", "Старый запас",
                                               "чай зелёный", "Чай чёрный", "apple", "Apple"}));
    std::vector<std::string> collated;
    for (const SqlRow& row : db().query("SELECT name FROM products WHERE archived = 0 AND stock > 0 "
                                        "ORDER BY name COLLATE RUNOCASE, id")) {
        const std::string name = row["name"].text();
        if (std::find(names.begin(), names.end(), name) != names.end()) collated.push_back(name);
    }
    EXPECT_EQ(names, collated);

    const SlowMover stale = reports().slowMovers()[5];
    EXPECT_EQ(stale.lastSold(), std::optional<Instant>(kMonthNow - 70 * 86400));
    EXPECT_EQ(stale.unit(), "кг");
    EXPECT_EQ(stale.stockValueMoney(), test::kop(500));
    EXPECT_FALSE(reports().slowMovers()[4].lastSold());
}

TEST_F(SalesAnalysisTest, SlowMoverSummaryKeepsTheFirstRowsInTheListsOrderAndCountsAndValuesThemAll) {
    addProductsThatNeverCount();
    // Names that tie, differ in case or by "ё", and an old sale, so that the order is the collation's.
    for (const char* name : {"apple", "Ёлка", "елка", "соль", "Apple", "соль", "елка"}) {
        db().execute("INSERT INTO products (name, unit, stock, avg_cost_minor) VALUES (?, 'кг', 3, 125)", {name});
    }
    const std::vector<SlowMover> all = reports().slowMovers();
    ASSERT_EQ(all.size(), 10u);
    Money value = Money::zero;
    for (const SlowMover& mover : all) value += mover.stockValueMoney();
    for (const std::size_t listed :
         {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{10}, std::size_t{15}}) {
        const ReportsRepository::SlowMoverSummary summary = reports().slowMoverSummary(listed);
        EXPECT_EQ(summary.count, all.size()) << listed;
        EXPECT_EQ(summary.stockValue, value) << listed;
        ASSERT_EQ(summary.rows.size(), std::min(listed, all.size())) << listed;
        for (std::size_t i = 0; i < summary.rows.size(); ++i) {
            EXPECT_EQ(summary.rows[i].name(), all[i].name()) << listed << " " << i;
            EXPECT_EQ(summary.rows[i].stockValueMoney(), all[i].stockValueMoney()) << listed << " " << i;
            EXPECT_EQ(summary.rows[i].lastSold(), all[i].lastSold()) << listed << " " << i;
        }
    }
}

TEST_F(SalesAnalysisTest, SlowMoversAddUpWhatLinesOfZeroOrNegativeQuantitySold) {
    const auto product = [&](const char* name) {
        db().execute("INSERT INTO products (name, stock, avg_cost_minor) VALUES (?, 3, 100)", {name});
        return db().lastInsertRowid();
    };
    const auto sold = [&](std::int64_t productId, double qty, Instant when) {
        db().execute("INSERT INTO sales (total_minor, created_at) VALUES (100, ?)", {Period::formatForSql(when)});
        db().execute("INSERT INTO sale_items (sale_id, product_id, name, price_minor, qty) VALUES (?, ?, 'x', 100, ?)",
                     {db().lastInsertRowid(), SqlValue(productId), qty});
    };
    const Instant day = 86400;
    // What the 60 days sold: nothing on balance, nothing at all, and one piece in each of the last two.
    const std::int64_t balanced = product("Возврат в чеке");
    sold(balanced, 2, kMonthNow - 10 * day);
    sold(balanced, -2, kMonthNow - 5 * day);
    const std::int64_t zero = product("Ноль штук");
    sold(zero, 0, kMonthNow - 3 * day);
    const std::int64_t olderMinus = product("Списан давно");
    sold(olderMinus, -1, kMonthNow - 90 * day);
    sold(olderMinus, 1, kMonthNow - 2 * day);
    const std::int64_t minusFirst = product("Минус потом плюс");
    sold(minusFirst, -1, kMonthNow - 20 * day);
    sold(minusFirst, 2, kMonthNow - 4 * day);

    std::map<std::string, std::optional<Instant>> movers;
    for (const SlowMover& mover : reports().slowMovers()) movers[mover.name()] = mover.lastSold();
    EXPECT_EQ(movers.count("Списан давно"), 0u);
    EXPECT_EQ(movers.count("Минус потом плюс"), 0u);
    ASSERT_EQ(movers.count("Возврат в чеке"), 1u);
    EXPECT_EQ(movers["Возврат в чеке"], std::optional<Instant>(kMonthNow - 5 * day));
    ASSERT_EQ(movers.count("Ноль штук"), 1u);
    EXPECT_EQ(movers["Ноль штук"], std::optional<Instant>(kMonthNow - 3 * day));

    // Once the balance tips, it sold.
    sold(balanced, 1, kMonthNow - day);
    movers.clear();
    for (const SlowMover& mover : reports().slowMovers()) movers[mover.name()] = mover.lastSold();
    EXPECT_EQ(movers.count("Возврат в чеке"), 0u);
    EXPECT_EQ(movers.count("Ноль штук"), 1u);
}

// Stock journals written row by row with their times, in Moscow time.
class TurnoverTest : public test::StockRepositoryFixture {
protected:
    std::int64_t movement(std::optional<std::int64_t> productId, double qty, Instant at, const char* type = "in") {
        db().execute(
            "INSERT INTO stock_movements (product_id, product_name, type, qty, created_at) "
            "VALUES (?, 'Было', ?, ?, ?)",
            {SqlValue(productId), type, qty, Period::formatForSql(at)});
        return db().lastInsertRowid();
    }
    static Instant at(int month, int day, int hour = 12) { return localInstant(2024, month, day, hour); }

    test::ScopedEnv tz_{"TZ", "Europe/Moscow"};
};

TEST_F(TurnoverTest, OpeningIncomingAndOutgoingOfEveryActiveProduct) {
    const std::int64_t apples = insertProduct("Яблоки", 107);
    db().execute("UPDATE products SET avg_cost_minor = 1250 WHERE id = ?", {apples});
    const std::int64_t bananas = insertProduct("банан");
    const std::int64_t archived = insertProduct("Архив", 0, 1);
    movement(apples, 10, at(1, 15));
    movement(apples, 2, localInstant(2024, 2, 1) - 1);  // last second before the period
    movement(apples, 5, localInstant(2024, 2, 1));      // first second of it
    movement(apples, -3, at(2, 10), "out");
    movement(apples, -1, at(2, 20), "adjust");
    movement(apples, 4, at(2, 21), "transfer_in");
    movement(apples, -4, at(2, 21), "transfer_out");
    movement(apples, 100, localInstant(2024, 3, 1));  // after the period
    movement(archived, 9, at(2, 5));
    movement(std::nullopt, 7, at(2, 5));  // a deleted product's row

    const std::vector<TurnoverRow> rows = repo().reports().turnoverReport(localInstant(2024, 2, 1), at(2, 29));
    ASSERT_EQ(rows.size(), 2u);
    // Russian order ignoring case: "банан" before "Яблоки".
    EXPECT_EQ(rows[0].id(), bananas);
    EXPECT_TRUE(rows[0].isEmpty());
    EXPECT_EQ(rows[1].id(), apples);
    EXPECT_EQ(rows[1].name(), "Яблоки");
    EXPECT_EQ(rows[1].unit(), "шт");
    EXPECT_DOUBLE_EQ(rows[1].opening(), 12);
    EXPECT_DOUBLE_EQ(rows[1].incoming(), 9);
    EXPECT_DOUBLE_EQ(rows[1].outgoing(), 8);
    EXPECT_DOUBLE_EQ(rows[1].closing(), 13);
    EXPECT_EQ(rows[1].avgCostMoney(), test::kop(1250));
    EXPECT_EQ(rows[1].closingValueMoney(), test::kop(16250));

    // A long journal before it makes February a small part, read through the time index: the
    // same figures.
    for (int i = 0; i < 60; ++i) movement(bananas, i % 2 == 0 ? 1.5 : -1.5, localInstant(2023, 3, 1) + i * 3600);
    const std::vector<TurnoverRow> recent = repo().reports().turnoverReport(localInstant(2024, 2, 1), at(2, 29));
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_TRUE(recent[0].isEmpty());
    EXPECT_DOUBLE_EQ(recent[1].opening(), 12);
    EXPECT_DOUBLE_EQ(recent[1].incoming(), 9);
    EXPECT_DOUBLE_EQ(recent[1].outgoing(), 8);
    EXPECT_EQ(repo().reports().turnoverOutline(localInstant(2024, 2, 1), at(2, 29)).closingValue, test::kop(16250));

    // Without a start: the whole history, opening zero.
    const std::vector<TurnoverRow> all = repo().reports().turnoverReport(std::nullopt, at(2, 29));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_DOUBLE_EQ(all[0].incoming(), 45);
    EXPECT_DOUBLE_EQ(all[0].outgoing(), 45);
    EXPECT_DOUBLE_EQ(all[1].opening(), 0);
    EXPECT_DOUBLE_EQ(all[1].incoming(), 121);
    EXPECT_DOUBLE_EQ(all[1].outgoing(), 8);
    EXPECT_DOUBLE_EQ(all[1].closing(), 113);
}

// The paged page's outline and rows against the whole report, on names the collation orders
// apart from their bytes (case, "ё", equal names), empty rows, archived products and values that
// round at a half kopeck.
TEST_F(TurnoverTest, TheOutlineAndItsRowsGiveTheReportInItsOrderWithItsValues) {
    struct Product {
        const char* name;
        std::int64_t avgCost;
        int archived;
        std::vector<std::pair<double, Instant>> moves;
    };
    const Instant start = localInstant(2024, 2, 1);
    const std::vector<Product> products = {
        {"Ёлка", 333, 0, {{1.5, at(1, 10)}, {-0.5, at(2, 3)}}},
        {"елка", 250, 0, {{2, at(2, 3)}}},
        {"Мёд", 101, 0, {}},
        {"мёд", 0, 0, {{4, at(1, 2)}}},
        {"Мёд", 7, 0, {{0.5, at(2, 10)}, {-0.5, at(2, 11)}}},
        {"Архив", 500, 1, {{3, at(2, 4)}}},
        {"Абрикос", 1, 0, {{10, at(3, 5)}}},  // only after the period: an empty row
        {"банан", 99, 0, {{0.5, at(1, 3)}, {0.25, at(2, 20)}}},
    };
    for (const Product& p : products) {
        const std::int64_t id = insertProduct(p.name, 0, p.archived);
        db().execute("UPDATE products SET avg_cost_minor = ? WHERE id = ?", {p.avgCost, id});
        for (const auto& [qty, when] : p.moves) movement(id, qty, when, qty < 0 ? "out" : "in");
    }

    for (const std::optional<Instant> from : {std::optional<Instant>(start), std::optional<Instant>()}) {
        SCOPED_TRACE(from ? "February" : "the whole history");
        const std::vector<TurnoverRow> report = repo().reports().turnoverReport(from, at(2, 29));
        const ReportsRepository::TurnoverOutline outline = repo().reports().turnoverOutline(from, at(2, 29));
        std::vector<std::int64_t> ids;
        std::vector<std::int64_t> moving;
        Money opening = Money::zero;
        Money closing = Money::zero;
        for (const TurnoverRow& row : report) {
            ids.push_back(row.id());
            if (!row.isEmpty()) moving.push_back(row.id());
            opening += row.openingValueMoney();
            closing += row.closingValueMoney();
        }
        EXPECT_EQ(outline.ids, ids);
        EXPECT_EQ(outline.movingIds, moving);
        EXPECT_EQ(outline.openingValue, opening);
        EXPECT_EQ(outline.closingValue, closing);
        {
            // Inside a transaction there is no second snapshot: all of it is read on the one
            // connection, the same answer.
            const ReadTransaction read(db());
            const ReportsRepository::TurnoverOutline alone = repo().reports().turnoverOutline(from, at(2, 29));
            EXPECT_EQ(alone.ids, outline.ids);
            EXPECT_EQ(alone.movingIds, outline.movingIds);
            EXPECT_EQ(alone.closingValue, outline.closingValue);
            ASSERT_EQ(alone.discrepancies.size(), outline.discrepancies.size());
            for (std::size_t i = 0; i < alone.discrepancies.size(); ++i)
                EXPECT_EQ(alone.discrepancies[i].id(), outline.discrepancies[i].id());
        }
        // The cards were written with no stock: every product with a journal differs, archived too.
        const std::vector<StockDiscrepancy> check = repo().stockIntegrity().checkStockIntegrity();
        ASSERT_EQ(outline.discrepancies.size(), check.size());
        EXPECT_EQ(check.size(), 6u);
        for (std::size_t i = 0; i < check.size(); ++i) {
            EXPECT_EQ(outline.discrepancies[i].id(), check[i].id());
            EXPECT_EQ(outline.discrepancies[i].journal(), check[i].journal());
        }

        // Rows read a few at a time, in any order asked, are the report's rows.
        const std::vector<std::int64_t> asked = {ids[5], ids[0], ids[3]};
        const std::vector<TurnoverRow> rows = repo().reports().turnoverRows(from, at(2, 29), asked);
        ASSERT_EQ(rows.size(), asked.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TurnoverRow& expected =
                *std::find_if(report.begin(), report.end(), [&](const TurnoverRow& r) { return r.id() == asked[i]; });
            EXPECT_EQ(rows[i].id(), expected.id());
            EXPECT_EQ(rows[i].name(), expected.name());
            EXPECT_EQ(rows[i].unit(), expected.unit());
            EXPECT_EQ(rows[i].opening(), expected.opening());
            EXPECT_EQ(rows[i].incoming(), expected.incoming());
            EXPECT_EQ(rows[i].outgoing(), expected.outgoing());
            EXPECT_EQ(rows[i].avgCostMoney(), expected.avgCostMoney());
        }
    }
    const std::vector<TurnoverRow> february = repo().reports().turnoverReport(start, at(2, 29));
    std::vector<std::string> names;
    for (const TurnoverRow& row : february) names.push_back(row.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Абрикос", "банан", "елка", "Ёлка", "Мёд", "мёд", "Мёд"}));
    // A product gone since is left out.
    EXPECT_TRUE(repo().reports().turnoverRows(start, at(2, 29), {999}).empty());
}

}  // namespace
}  // namespace kavro
