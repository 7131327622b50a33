/*
 * Declares schema version 1, named baseline_1_3_0; its fingerprint and up() come from its source
 * file.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 1 of the schema ("baseline_1_3_0").
class M001Baseline final : public Migration {
public:
    int version() const override { return 1; }
    std::string name() const override { return "baseline_1_3_0"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
