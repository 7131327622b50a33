#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 3: the audit log table and its indexes.
class M003AuditLog final : public SqlMigration {
public:
    M003AuditLog();
};

}  // namespace kavro
