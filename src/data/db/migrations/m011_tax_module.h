/*
 * Declares the final Migration subclass that sets up the tax module; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 11 of the schema ("tax_module_foundation").
class M011TaxModule final : public Migration {
public:
    int version() const override { return 11; }
    std::string name() const override { return "tax_module_foundation"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
