#include "data/db/migrations/m010_stores_and_warehouses.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M010StoresAndWarehouses::fingerprint() const { return "0000000000000000"; }

void M010StoresAndWarehouses::up(SqliteConnection&) const { throw std::logic_error("M010StoresAndWarehouses is not written yet"); }

}  // namespace kavro
