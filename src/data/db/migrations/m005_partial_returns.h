/*
 * Declares schema version 5, named partial_returns, whose fingerprint and up step are defined out
 * of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 5 of the schema ("partial_returns").
class M005PartialReturns final : public Migration {
public:
    int version() const override { return 5; }
    std::string name() const override { return "partial_returns"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
