#include "data/db/migrations/m005_partial_returns.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M005PartialReturns::fingerprint() const { return "0000000000000000"; }

void M005PartialReturns::up(SqliteConnection&) const { throw std::logic_error("M005PartialReturns is not written yet"); }

}  // namespace kavro
