#include "data/db/migrations/m007_suppliers_and_payables.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M007SuppliersAndPayables::fingerprint() const { return "0000000000000000"; }

void M007SuppliersAndPayables::up(SqliteConnection&) const { throw std::logic_error("M007SuppliersAndPayables is not written yet"); }

}  // namespace kavro
