/*
 * Declares schema version 6, named batches_and_costing, with its fingerprint and up step defined
 * out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 6 of the schema ("batches_and_costing").
class M006BatchesAndCosting final : public Migration {
public:
    int version() const override { return 6; }
    std::string name() const override { return "batches_and_costing"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
