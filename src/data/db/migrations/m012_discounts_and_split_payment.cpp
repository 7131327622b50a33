/*
 * Adds discount columns to sale lines and sales, plus cash and cashless shares of each sale, then
 * fills the shares of older sales from payment_method and total_minor.
 */
#include "data/db/migrations/m012_discounts_and_split_payment.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M012DiscountsAndSplitPayment::fingerprint() const {
    return fingerprintOf("m012:sale_items.discount+sales.cash_cashless");
}

void M012DiscountsAndSplitPayment::up(SqliteConnection& db) const {
    // Each new column defaults to 0 or empty text, so old rows read as undiscounted and unsplit. A
    // card sale of 500 then becomes cash 0 and cashless 500, and a rerun skips it.
    addLateColumns(db, {
                           {"sale_items", "discount_minor", "INTEGER NOT NULL DEFAULT 0"},
                           {"sale_items", "discount_reason", "TEXT NOT NULL DEFAULT ''"},
                           {"sales", "discount_minor", "INTEGER NOT NULL DEFAULT 0"},
                           {"sales", "cash_minor", "INTEGER NOT NULL DEFAULT 0"},
                           {"sales", "cashless_minor", "INTEGER NOT NULL DEFAULT 0"},
                       });

    // Older receipts had one method: a cash receipt was all cash, card or mixed all cashless.
    db.exec(
        "UPDATE sales SET"
        " cash_minor = CASE WHEN payment_method = 'cash' THEN total_minor ELSE 0 END,"
        " cashless_minor = CASE WHEN payment_method = 'cash' THEN 0 ELSE total_minor END"
        " WHERE cash_minor = 0 AND cashless_minor = 0");
}

}  // namespace kavro
