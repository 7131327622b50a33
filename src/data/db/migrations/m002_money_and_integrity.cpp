#include "data/db/migrations/m002_money_and_integrity.h"

#include <stdexcept>

#include "data/db/sqlite_connection.h"

namespace kavro {

std::string M002MoneyAndIntegrity::fingerprint() const { return "0000000000000000"; }

void M002MoneyAndIntegrity::up(SqliteConnection&) const { throw std::logic_error("M002MoneyAndIntegrity is not written yet"); }

}  // namespace kavro
