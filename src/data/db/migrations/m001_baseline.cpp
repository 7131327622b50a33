#include "data/db/migrations/m001_baseline.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M001Baseline::fingerprint() const { return "0000000000000000"; }

void M001Baseline::up(SqliteConnection&) const { throw std::logic_error("M001Baseline is not written yet"); }

}  // namespace kavro
