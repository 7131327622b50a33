#include "data/db/migrations/m008_expenses_and_prices.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M008ExpensesAndPrices::fingerprint() const { return "0000000000000000"; }

void M008ExpensesAndPrices::up(SqliteConnection&) const { throw std::logic_error("M008ExpensesAndPrices is not written yet"); }

}  // namespace kavro
