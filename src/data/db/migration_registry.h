#pragma once

#include <memory>
#include <vector>

#include "data/db/migration.h"

namespace kavro {

using MigrationList = std::vector<std::unique_ptr<Migration>>;

// Every migration of the schema, from version 1 upwards.
MigrationList migrationRegistry();

}  // namespace kavro
