/*
 * Declares the step that adds trigger-kept product_changes versions; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 17 of the schema ("product_changes").
class M017ProductChanges final : public Migration {
public:
    int version() const override { return 17; }
    std::string name() const override { return "product_changes"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
