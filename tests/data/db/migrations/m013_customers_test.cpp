/*
 * Checks migration 13, which brings in customers, their payments and the customers_enabled
 * setting, and links sales to a customer with a credit part. One test runs three starting states
 * of the setting through the migration. One checks how older sales and the new indexes come out.
 * One probes the new tables' constraints with foreign keys switched on.
 */
#include <optional>

#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

class M013CustomersTest : public LateMigrationTest {
protected:
    void SetUp() override { openAt(12); }
};

TEST_F(M013CustomersTest, TheModuleStartsSwitchedOffUnlessTheShopAlreadyChose) {
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    // A missing setting must become '0'. A value the shop already set, '1' or '0', is kept and
    // must not be duplicated.
    for (const Case& c : {Case{std::nullopt, "0"}, Case{"1", "1"}, Case{"0", "0"}}) {
        SCOPED_TRACE(c.before.value_or("(none)"));
        // Each case reopens at version 12 before seeding, so the setting inserted for one case is
        // not seen by the next.
        openAt(12);
        if (c.before) {
            db().execute("INSERT INTO settings (key, value) VALUES ('customers_enabled', ?)", {*c.before});
        }

        migrateTo(13);

        EXPECT_EQ(db().scalar("SELECT value FROM settings WHERE key = 'customers_enabled'").text(), c.after);
        EXPECT_EQ(count("SELECT COUNT(*) FROM settings WHERE key = 'customers_enabled'"), 1);
    }
}

TEST_F(M013CustomersTest, OlderSalesHaveNoCustomerAndNoCredit) {
    db().exec("INSERT INTO sales (id, total_minor) VALUES (1, 10000), (2, 2500)");

    migrateTo(13);

    const auto sales = columnsInOrder("sales");
    EXPECT_EQ(std::vector<std::string>(sales.end() - 2, sales.end()),
              (std::vector<std::string>{"customer_id", "credit_minor"}));
    // Both sales inserted before the migration end with no customer and a credit of 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE customer_id IS NULL AND credit_minor = 0"), 2);
    EXPECT_TRUE(indexExists("idx_sales_customer"));
    EXPECT_TRUE(indexExists("idx_customers_phone"));
    EXPECT_TRUE(indexExists("idx_customer_payments_customer"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 0);
}

TEST_F(M013CustomersTest, CustomersAndTheirPaymentsFollowTheirConstraints) {
    migrateTo(13);
    // Foreign keys are off by default on an SQLite connection, so they are switched on for the
    // delete checks below. Customer 2 owns a credit sale, and customer 1 owns a payment.
    db().exec(
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO customers (id, name, phone) VALUES (1, 'Иванов', '+79001234567'), (2, 'Петрова', '');"
        "INSERT INTO sales (id, total_minor, customer_id, credit_minor) VALUES (1, 10000, 2, 10000);"
        "INSERT INTO customer_payments (customer_id, amount_minor) VALUES (1, 5000);");

    // Refused in turn: a zero payment, a discount above 100 or below 0, a negative credit limit,
    // archived at 2, and deleting customer 1 while a payment still refers to it.
    for (const char* refused : {
             "INSERT INTO customer_payments (customer_id, amount_minor) VALUES (1, 0)",
             "INSERT INTO customers (name, discount_percent) VALUES ('А', 100.5)",
             "INSERT INTO customers (name, discount_percent) VALUES ('А', -1)",
             "INSERT INTO customers (name, credit_limit_minor) VALUES ('А', -1)",
             "INSERT INTO customers (name, archived) VALUES ('А', 2)",
             "DELETE FROM customers WHERE id = 1",
         }) {
        EXPECT_THROW(db().exec(refused), SqliteError) << refused;
    }
    const auto payment = rows("SELECT * FROM customer_payments").at(0);
    EXPECT_EQ(payment["kind"].text(), "repayment");
    EXPECT_EQ(payment["method"].text(), "cash");
    // kind and method take their defaults, and amount is derived as 5000 / 100 = 50.0.
    EXPECT_DOUBLE_EQ(payment["amount"].real(), 50.0);
    // A customer's sales stay when the customer goes.
    db().exec("DELETE FROM customers WHERE id = 2");
    // Customer 2 has a sale but no payment, so the delete goes through. It only clears the sale's
    // customer_id, and the credit stays.
    EXPECT_TRUE(db().scalar("SELECT customer_id FROM sales WHERE id = 1").isNull());
    EXPECT_EQ(count("SELECT credit_minor FROM sales WHERE id = 1"), 10000);
}

}  // namespace
}  // namespace kavro::test
