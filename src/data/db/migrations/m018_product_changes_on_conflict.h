/*
 * Declares the step that rewrites the product_changes triggers to survive conflict clauses;
 * version and name are constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 18 of the schema ("product_changes_on_conflict").
class M018ProductChangesOnConflict final : public Migration {
public:
    int version() const override { return 18; }
    std::string name() const override { return "product_changes_on_conflict"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
