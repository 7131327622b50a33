/*
 * Checks the migration to version 8 through LateMigrationTest: SetUp opens a version-7 database
 * and adds three products, one of them archived, and each test then migrates to 8. The tests cover
 * the twelve seeded expense categories, the first retail price row per product, and the product
 * columns appended with their defaults. They also cover a second run that must neither duplicate
 * nor overwrite, and the checks and foreign keys of the new tables.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

class M008ExpensesAndPricesTest : public LateMigrationTest {
protected:
    // Fixed ids and creation times let the price-history test expect each first price row exactly;
    // product 5 is archived and priced at zero.
    void SetUp() override {
        openAt(7);
        db().exec(
            "INSERT INTO products (id, name, price_minor, cost_minor, archived, created_at) VALUES"
            " (1, 'Хлеб', 4500, 3000, 0, '2024-03-01 08:00:00'),"
            " (2, 'Молоко', 8990, 6000, 0, '2024-05-02 09:30:00'),"
            " (5, 'Старый товар', 0, 0, 1, '2023-01-10 10:00:00')");
    }
};

TEST_F(M008ExpensesAndPricesTest, SeedsTheTwelveExpenseCategoriesInOrder) {
    migrateTo(8);

    // Order matters: the category ids are expected to be 1 to 12 in exactly this order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"rent", "Аренда"},
        {"salary", "Зарплата"},
        {"utilities", "Коммунальные услуги"},
        {"internet", "Связь и интернет"},
        {"delivery", "Доставка"},
        {"bank", "Банковская комиссия"},
        {"acquiring", "Эквайринг"},
        {"taxes", "Налоги и взносы"},
        {"marketing", "Реклама"},
        {"repair", "Ремонт и обслуживание"},
        {"household", "Хозяйственные расходы"},
        {"other", "Прочие расходы"},
    };
    const auto categories = rows("SELECT * FROM expense_categories ORDER BY id");
    ASSERT_EQ(categories.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each failure reports the code of the category it came from.
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(categories[i]["id"].toInt(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(categories[i]["code"].text(), expected[i].first);
        EXPECT_EQ(categories[i]["name"].text(), expected[i].second);
        EXPECT_EQ(categories[i]["archived"].toInt(), 0);
    }
    EXPECT_TRUE(indexExists("idx_expenses_spent"));
    EXPECT_TRUE(indexExists("idx_expenses_category"));
    // store_id arrives with the stores, two versions later.
    EXPECT_EQ(columnsInOrder("expenses").back(), "amount");
}

TEST_F(M008ExpensesAndPricesTest, StartsThePriceHistoryOfEveryProductArchivedOnesIncluded) {
    migrateTo(8);

    // One row per product, archived product 5 included, ordered by product_id to line up with the
    // expected tuples.
    const auto prices = rows("SELECT * FROM product_prices ORDER BY product_id");
    ASSERT_EQ(prices.size(), 3u);
    const std::vector<std::tuple<int, int, std::string>> expected = {
        {1, 4500, "2024-03-01 08:00:00"}, {2, 8990, "2024-05-02 09:30:00"}, {5, 0, "2023-01-10 10:00:00"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [productId, priceMinor, createdAt] = expected[i];
        SCOPED_TRACE(productId);
        EXPECT_EQ(prices[i]["product_id"].toInt(), productId);
        EXPECT_EQ(prices[i]["kind"].text(), "retail");
        EXPECT_EQ(prices[i]["price_minor"].toInt(), priceMinor);
        // starts_at and applied_at both take the product's created_at, not the migration time; the
        // price row's own created_at is only checked to be filled.
        EXPECT_EQ(prices[i]["starts_at"].text(), createdAt);
        EXPECT_EQ(prices[i]["applied_at"].text(), createdAt);
        EXPECT_TRUE(prices[i]["employee_id"].isNull());
        EXPECT_EQ(prices[i]["reason"].text(), "Цена на момент перехода на историю цен");
        EXPECT_FALSE(prices[i]["created_at"].text().empty());
    }
    // The generated price is price_minor over 100, so 8990 gives 89.90.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT price FROM product_prices WHERE product_id = 2").real(), 89.90);
    EXPECT_TRUE(indexExists("idx_product_prices_product"));
    EXPECT_TRUE(indexExists("idx_product_prices_pending"));
}

TEST_F(M008ExpensesAndPricesTest, AppendsTheProductColumnsWithTheirDefaults) {
    migrateTo(8);

    const auto columns = columnsInOrder("products");
    // These are the last eight columns; shelf_life_days was already last after version 6, and the
    // seven after it are new here.
    const std::vector<std::string> tail(columns.end() - 8, columns.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"shelf_life_days", "wholesale_price_minor", "min_price_minor",
                                              "max_stock", "manufacturer", "country", "storage_place", "updated_at"}));
    const auto product = rows("SELECT * FROM products WHERE id = 1").at(0);
    // Existing rows take the column defaults: zeros, empty texts, and NULL for updated_at.
    EXPECT_EQ(product["wholesale_price_minor"].toInt(), 0);
    EXPECT_EQ(product["min_price_minor"].toInt(), 0);
    EXPECT_EQ(product["max_stock"].toDouble(), 0.0);
    EXPECT_EQ(product["manufacturer"], SqlValue(""));
    EXPECT_EQ(product["country"], SqlValue(""));
    EXPECT_EQ(product["storage_place"], SqlValue(""));
    EXPECT_TRUE(product["updated_at"].isNull());
}

TEST_F(M008ExpensesAndPricesTest, RunningAgainKeepsExistingCategoriesAndGivesNoSecondFirstPrice) {
    migrateTo(8);
    // Edits made between runs: a renamed category, a deleted one, and a product that has no price
    // row yet.
    db().exec("UPDATE expense_categories SET name = 'Аренда зала' WHERE code = 'rent'");
    db().exec("DELETE FROM expense_categories WHERE code = 'other'");
    db().exec(
        "INSERT INTO products (id, name, price_minor, created_at) VALUES (7, 'Соль', 2500, '2024-06-01 10:00:00')");

    runAgain(8);

    // Twelve again: the deleted code is seeded back under its original name while the renamed one
    // keeps its edit, so seeding adds only missing codes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 12);
    EXPECT_EQ(db().scalar("SELECT name FROM expense_categories WHERE code = 'rent'").text(), "Аренда зала");
    EXPECT_EQ(db().scalar("SELECT name FROM expense_categories WHERE code = 'other'").text(), "Прочие расходы");
    // One first price per product: the new product gets its row, the others keep their single one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices"), 4);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT product_id) FROM product_prices"), 4);
    // count returns the first column of the first row, here the price itself, 2500.
    EXPECT_EQ(count("SELECT price_minor FROM product_prices WHERE product_id = 7"), 2500);
}

TEST_F(M008ExpensesAndPricesTest, ExpensesAndPricesFollowTheirConstraints) {
    migrateTo(8);
    db().exec("PRAGMA foreign_keys = ON");
    const auto rentId = db().scalar("SELECT id FROM expense_categories WHERE code = 'rent'");

    // A zero amount is refused by a constraint of expenses.
    EXPECT_THROW(db().execute("INSERT INTO expenses (category_id, amount_minor) VALUES (?, 0)", {rentId}), SqliteError);
    db().execute("INSERT INTO expenses (category_id, amount_minor) VALUES (?, 1500000)", {rentId});
    // 1500000 minor units give an amount of 15000.0; payment_method was not given, so its default
    // is read.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT amount FROM expenses").real(), 15000.0);
    EXPECT_EQ(db().scalar("SELECT payment_method FROM expenses").text(), "cash");
    // A category in use cannot go; a product's price history goes with the product.
    EXPECT_THROW(db().execute("DELETE FROM expense_categories WHERE id = ?", {rentId}), SqliteError);
    // Category codes are unique, so a second rent fails.
    EXPECT_THROW(db().exec("INSERT INTO expense_categories (code, name) VALUES ('rent', 'Ещё аренда')"), SqliteError);
    db().exec("DELETE FROM products WHERE id = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices WHERE product_id = 1"), 0);
    // A negative price is refused.
    EXPECT_THROW(db().exec("INSERT INTO product_prices (product_id, price_minor) VALUES (2, -1)"), SqliteError);
}

}  // namespace
}  // namespace kavro::test
