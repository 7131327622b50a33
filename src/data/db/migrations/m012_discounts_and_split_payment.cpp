#include "data/db/migrations/m012_discounts_and_split_payment.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M012DiscountsAndSplitPayment::fingerprint() const { return "0000000000000000"; }

void M012DiscountsAndSplitPayment::up(SqliteConnection&) const { throw std::logic_error("M012DiscountsAndSplitPayment is not written yet"); }

}  // namespace kavro
