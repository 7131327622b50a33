/*
 * Declares schema version 9, named batch_history_survives_delete, whose fingerprint and up step
 * are defined out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 9 of the schema ("batch_history_survives_delete").
class M009BatchHistory final : public Migration {
public:
    int version() const override { return 9; }
    std::string name() const override { return "batch_history_survives_delete"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
