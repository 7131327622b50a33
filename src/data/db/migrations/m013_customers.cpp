/*
 * Adds a customer module: a customers table with discount, credit limit and bonus balance, a
 * customer_payments ledger, and customer_id and credit_minor on sales. The steps keep their order,
 * because the sales column must exist before its index is created. The settings row is added last.
 */
#include "data/db/migrations/m013_customers.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M013Customers::fingerprint() const {
    return fingerprintOf("m013:customers+customer_payments+sales.customer_id");
}

void M013Customers::up(SqliteConnection& db) const {
    // customer_payments blocks deleting a customer who has payments (RESTRICT) but clears its
    // employee and shift links when those rows go. discount_percent is held between 0 and 100 and
    // credit_limit_minor at 0 or more; bonus_minor has no bound.
    runLateStatements(
        db, {
                "CREATE TABLE IF NOT EXISTS customers ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " name TEXT NOT NULL,"
                " phone TEXT NOT NULL DEFAULT '',"
                " inn TEXT NOT NULL DEFAULT '',"
                " address TEXT NOT NULL DEFAULT '',"
                " discount_percent REAL NOT NULL DEFAULT 0 CHECK(discount_percent >= 0 AND discount_percent <= 100),"
                " credit_limit_minor INTEGER NOT NULL DEFAULT 0 CHECK(credit_limit_minor >= 0),"
                " bonus_minor INTEGER NOT NULL DEFAULT 0,"
                " note TEXT NOT NULL DEFAULT '',"
                " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)),"
                " created_at TEXT NOT NULL DEFAULT (datetime('now')))",
                "CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers(phone)",
                "CREATE TABLE IF NOT EXISTS customer_payments ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE RESTRICT,"
                " kind TEXT NOT NULL DEFAULT 'repayment',"
                " amount_minor INTEGER NOT NULL CHECK(amount_minor > 0),"
                " method TEXT NOT NULL DEFAULT 'cash',"
                " note TEXT NOT NULL DEFAULT '',"
                " employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL,"
                " shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL,"
                " paid_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)",
                "CREATE INDEX IF NOT EXISTS idx_customer_payments_customer ON customer_payments(customer_id, paid_at)",
            });

    // customer_id may be NULL, so existing sales stay without a customer, and their credit_minor
    // starts at 0.
    addLateColumns(db, {
                           {"sales", "customer_id", "INTEGER REFERENCES customers(id) ON DELETE SET NULL"},
                           {"sales", "credit_minor", "INTEGER NOT NULL DEFAULT 0"},
                       });

    runLateStatements(db, {
                              "CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales(customer_id)",
                              // The module starts switched off; a value already there is the shop's choice.
                              "INSERT OR IGNORE INTO settings (key, value) VALUES ('customers_enabled', '0')",
                          });
}

}  // namespace kavro
