#include "data/db/migrations/m004_document_lifecycle.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M004DocumentLifecycle::fingerprint() const { return "0000000000000000"; }

void M004DocumentLifecycle::up(SqliteConnection&) const { throw std::logic_error("M004DocumentLifecycle is not written yet"); }

}  // namespace kavro
