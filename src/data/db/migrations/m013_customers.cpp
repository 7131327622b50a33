#include "data/db/migrations/m013_customers.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M013Customers::fingerprint() const { return "0000000000000000"; }

void M013Customers::up(SqliteConnection&) const { throw std::logic_error("M013Customers is not written yet"); }

}  // namespace kavro
