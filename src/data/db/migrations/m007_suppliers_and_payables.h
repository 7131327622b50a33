/*
 * Declares schema version 7, named suppliers_and_payables, whose fingerprint and up step are
 * defined out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 7 of the schema ("suppliers_and_payables").
class M007SuppliersAndPayables final : public Migration {
public:
    int version() const override { return 7; }
    std::string name() const override { return "suppliers_and_payables"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
