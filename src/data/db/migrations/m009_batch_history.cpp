#include "data/db/migrations/m009_batch_history.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M009BatchHistory::fingerprint() const { return "0000000000000000"; }

void M009BatchHistory::up(SqliteConnection&) const { throw std::logic_error("M009BatchHistory is not written yet"); }

}  // namespace kavro
