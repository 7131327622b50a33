#include "data/db/migrations/m011_tax_module.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M011TaxModule::fingerprint() const { return "0000000000000000"; }

void M011TaxModule::up(SqliteConnection&) const { throw std::logic_error("M011TaxModule is not written yet"); }

}  // namespace kavro
