#include "data/db/migrations/m006_batches_and_costing.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M006BatchesAndCosting::fingerprint() const { return "0000000000000000"; }

void M006BatchesAndCosting::up(SqliteConnection&) const { throw std::logic_error("M006BatchesAndCosting is not written yet"); }

}  // namespace kavro
