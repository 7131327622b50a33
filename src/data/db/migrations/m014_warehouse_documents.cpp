#include "data/db/migrations/m014_warehouse_documents.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M014WarehouseDocuments::fingerprint() const { return "0000000000000000"; }

void M014WarehouseDocuments::up(SqliteConnection&) const { throw std::logic_error("M014WarehouseDocuments is not written yet"); }

}  // namespace kavro
