/*
 * Declares schema version 2, named money_in_kopecks_and_foreign_keys, whose fingerprint and up
 * step are defined out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 2 of the schema ("money_in_kopecks_and_foreign_keys").
class M002MoneyAndIntegrity final : public Migration {
public:
    int version() const override { return 2; }
    std::string name() const override { return "money_in_kopecks_and_foreign_keys"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
